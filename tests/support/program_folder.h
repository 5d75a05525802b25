#pragma once
// A throw-away program folder for the start-up tests: properity.xml,
// hoseikyu.ini and the table scripts are written into it, and the program is
// made to run from it with its settings not yet loaded.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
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

  // The program itself copied into the folder, so that it reads the
  // folder's settings.
  void installProgram() const {
    const QString program = filePath("hoseikyu");
    QFile::remove(program);
    if (!QFile::copy(HOSEIKYU_PROGRAM_DIR "/hoseikyu", program))
      throw std::runtime_error("cannot copy the program");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
  }

  struct Run {
    int exitCode = -1;  // -1: it did not end in time, -2: it crashed
    QStringList out;    // standard output, a line each
    QString err;
    QString outText;    // standard output as it came
  };

  // The test's environment without a display, as a nightly job has it.
  static QProcessEnvironment jobEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    return env;
  }

  // The installed program run with `arguments` as a nightly job runs it, in
  // `workingDirectory` when given.
  Run runProgram(const QStringList& arguments, const QString& workingDirectory = QString()) const {
    QProcess process;
    process.setProcessEnvironment(jobEnvironment());
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    process.start(filePath("hoseikyu"), arguments);
    Run result;
    if (!process.waitForFinished(120000)) return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.outText = QString::fromUtf8(process.readAllStandardOutput());
    result.out = result.outText.split('\n', Qt::SkipEmptyParts);
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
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
