#pragma once
// A throw-away program folder for the start-up tests: properity.xml,
// hoseikyu.ini and the table scripts are written into it, and the program is
// made to run from it with its settings not yet loaded.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>
#include <stdexcept>

#include "db/settings.h"
#include "qstring_printer.h"

class TempProgramFolder {
 public:
  TempProgramFolder() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    SetProgramFolder(dir_.path());
    settingsLoaded() = false;
    dbSettings() = DbSettings{};
  }
  ~TempProgramFolder() {
    SetProgramFolder({});
    settingsLoaded() = false;
    dbSettings() = DbSettings{};
  }
  TempProgramFolder(const TempProgramFolder&) = delete;
  TempProgramFolder& operator=(const TempProgramFolder&) = delete;

  QString path() const { return dir_.path(); }
  QString filePath(const QString& name) const { return dir_.filePath(name); }

  void write(const QString& name, const QByteArray& bytes) const {
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
      throw std::runtime_error("cannot write " + name.toStdString());
  }

  void writeIni(const QString& defaultPassword) const {
    write("hoseikyu.ini", "[database]\nDefaultPassword=" + defaultPassword.toUtf8() + "\n");
  }

  // properity.xml as the billing product writes it: the DBConfig entries
  // among other settings, some levels down.
  void writeSettings(const DbSettings& s) const {
    const auto entry = [](const char* id, const QString& value) {
      return QString("      <property id=\"%1\">%2</property>\n").arg(id, value.toHtmlEscaped());
    };
    const QString xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n"
        "  <properties id=\"General\">\n    <property id=\"Server\">elsewhere</property>\n"
        "  </properties>\n  <section name=\"database\">\n    <properties id=\"DBConfig\">\n" +
        entry("Server", s.Server) + entry("Path", s.Path) + entry("UserName", s.UserName) +
        entry("Password", s.Password) + entry("CharSet", s.CharSet) + entry("Port", s.Port) +
        "    </properties>\n  </section>\n</configuration>\n";
    write("properity.xml", xml.toUtf8());
  }

  // The table scripts as installed beside the program.
  void installTableScripts() const {
    for (const char* name : {"hoseikyu.sql", "hoseikyu_drop.sql"}) {
      QFile::remove(filePath(name));
      if (!QFile::copy(QString(HOSEIKYU_SOURCE_DIR "/sql/") + name, filePath(name)))
        throw std::runtime_error(std::string("cannot copy ") + name);
    }
  }

 private:
  QTemporaryDir dir_;
};
