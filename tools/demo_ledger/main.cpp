// Writes the demo database's ledger through the books: the billing months
// imported, the payments entered.
//
//   demo_ledger DATABASE [--months 12] [--seed N] [--today yyyy-mm-dd]
//
// DATABASE is "host/port:/path/file.fdb" (or "host:/path/file.fdb" on port
// 3050); the login comes from
// ISC_USER and ISC_PASSWORD in the environment, never from the command line.

#include <QCoreApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "db/database.h"
#include "db/settings.h"
#include "core/billing_month.h"
#include "demo_ledger.h"
#include "demo_transfers.h"

#include <QFile>
#include <memory>

namespace {

// The current month's transfers file for 振込入金.
void writeTransfers(const QString& path, const QDate& today) {
  // The connection uses the settings that main has filled in, so this must run after them.
  std::unique_ptr<Db> db = OpenWorkDatabase();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error(("cannot write " + path).toStdString());
  file.write(DemoTransferFile(*db, MonthStart(today), today));
  std::printf("Wrote the month's transfers to %s.\n", path.toLocal8Bit().constData());
}

}  // namespace

// Returns 0 when all is written, 1 when the ledger or the transfers file fails, and 2 for a wrong
// command line.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addPositionalArgument("database", "host/port:/path/file.fdb");
  parser.addOption({"months", "billing months to import", "n", "12"});
  parser.addOption({"seed", "random seed of the payments", "n", "20071201"});
  parser.addOption({"today", "the day taken as today", "yyyy-mm-dd"});
  parser.addOption({"transfers-file", "where to write the month's 03 file of transfers", "file"});
  parser.process(app);
  const QStringList arguments = parser.positionalArguments();
  // The first colon ends the host part, so later colons stay in the path. A missing argument reads
  // as an empty string and gives -1, and a colon at position 0 means no host.
  const int colon = arguments.value(0).indexOf(':');
  // showHelp ends the program, so the code below can rely on exactly one argument with a host.
  if (arguments.size() != 1 || colon <= 0) parser.showHelp(2);

  // "host/3051:/data/a.fdb" gives the host, port 3051 and the path /data/a.fdb; without a slash
  // the port is 3050.
  const QStringList hostAndPort = arguments[0].left(colon).split('/');
  DbSettings& settings = dbSettings();
  settings.DsnName = "horo5";
  settings.Server = hostAndPort[0];
  settings.Port = hostAndPort.value(1, "3050");
  settings.Path = arguments[0].mid(colon + 1);
  settings.UserName = qEnvironmentVariable("ISC_USER", "SYSDBA");
  settings.Password = qEnvironmentVariable("ISC_PASSWORD");
  settings.CharSet = "SJIS_0208";
  // Set once the fields above are filled and before the first database is opened.
  settingsLoaded() = true;

  const QDate today = parser.isSet("today")
                          ? QDate::fromString(parser.value("today"), "yyyy-MM-dd")
                          : QDate::currentDate();
  try {
    const DemoLedgerTotals totals =
        WriteDemoLedger(today, parser.value("months").toInt(), parser.value("seed").toUInt());
    std::printf("Imported %d claim rows and entered %d payments.\n", totals.importedRows,
                totals.payments);
    // Runs after the ledger is written, because the transfers are made from the month's bills and
    // the accounts stored there.
    if (parser.isSet("transfers-file")) writeTransfers(parser.value("transfers-file"), today);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "The demo ledger could not be written: %s\n", error.what());
    return 1;
  }
}
