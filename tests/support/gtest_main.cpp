// Entry point of every test program: a QApplication (offscreen unless the
// environment says otherwise) around GoogleTest.
//
// Under ctest each test case is a CTest test of its own, and ctest first runs
// the whole program once (tests/CMakeLists.txt): a case's test then reports
// the result that run recorded (HOSEIKYU_TEST_RESULTS names its report) rather
// than starting the program and making the suite's scratch database again.
// Run by hand, without that variable, a program runs its cases as usual.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// The one case a --gtest_filter argument names ("Suite.Case"), else nothing.
std::optional<std::pair<QString, QString>> SingleCase(int argc, char** argv) {
  std::optional<std::pair<QString, QString>> named;
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    if (argument == "--gtest_list_tests") return std::nullopt;
    if (!argument.startsWith("--gtest_filter=")) continue;
    const QString filter = argument.mid(int(qstrlen("--gtest_filter=")));
    const int dot = filter.indexOf('.');
    if (dot <= 0 || filter.contains(QRegularExpression("[*?:-]"))) return std::nullopt;
    named = std::make_pair(filter.left(dot), filter.mid(dot + 1));
  }
  return named;
}

// The case's entry in a report of gtest's JSON output, else an empty object.
QJsonObject RecordedCase(const QJsonDocument& report, const QString& suite, const QString& name) {
  for (const QJsonValue& s : report.object().value("testsuites").toArray()) {
    if (s.toObject().value("name").toString() != suite) continue;
    for (const QJsonValue& c : s.toObject().value("testsuite").toArray())
      if (c.toObject().value("name").toString() == name) return c.toObject();
  }
  return {};
}

// The exit status of the case named on the command line as the program's
// whole run recorded it; nothing when there is no such record to go by (no
// report, one older than the program, a case the run did not run): the case
// then runs here.
std::optional<int> ReportRecordedCase(int argc, char** argv) {
  const QString resultsPath = qEnvironmentVariable("HOSEIKYU_TEST_RESULTS");
  if (resultsPath.isEmpty()) return std::nullopt;
  const auto named = SingleCase(argc, argv);
  if (!named) return std::nullopt;
  const QString fullName = named->first + "." + named->second;
  const auto runHere = [&](const char* why) -> std::optional<int> {
    std::printf("No result of %s recorded in %s (%s): it runs here.\n", qPrintable(fullName),
                qPrintable(resultsPath), why);
    std::fflush(stdout);
    return std::nullopt;
  };

  const QFileInfo results(resultsPath);
  if (!results.exists()) return runHere("no such report");
  if (results.lastModified() < QFileInfo(QString::fromLocal8Bit(argv[0])).lastModified())
    return runHere("the program is newer");
  QFile file(resultsPath);
  if (!file.open(QIODevice::ReadOnly)) return runHere("cannot be read");
  const QJsonObject recorded =
      RecordedCase(QJsonDocument::fromJson(file.readAll()), named->first, named->second);
  if (recorded.isEmpty() || recorded.value("status").toString() != "RUN")
    return runHere("the run did not run it");

  const QByteArray time = recorded.value("time").toString().toUtf8();
  std::printf("[ RUN      ] %s (as recorded in %s)\n", qPrintable(fullName), qPrintable(resultsPath));
  const QJsonArray failures = recorded.value("failures").toArray();
  for (const QJsonValue& failure : failures)
    std::printf("%s\n", qPrintable(failure.toObject().value("failure").toString()));
  int status = 0;
  if (!failures.isEmpty()) {
    std::printf("[  FAILED  ] %s (%s)\n", qPrintable(fullName), time.constData());
    status = 1;
  } else if (recorded.value("result").toString() == "SKIPPED") {
    std::printf("[  SKIPPED ] %s (%s)\n", qPrintable(fullName), time.constData());
  } else {
    std::printf("[       OK ] %s (%s)\n", qPrintable(fullName), time.constData());
  }
  std::fflush(stdout);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status = ReportRecordedCase(argc, argv)) return *status;
  // Listing the cases (as ctest does when it starts) needs no application.
  const bool listOnly = std::any_of(argv + 1, argv + argc, [](const char* argument) {
    return qstrcmp(argument, "--gtest_list_tests") == 0;
  });
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::optional<QApplication> app;
  if (!listOnly) app.emplace(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
