/*
 * Turns a period's sales and receipts into an accounting import file and logs what was written.
 * PrepareJournal does the work that needs no output path: it reads the settings, builds the
 * entries and encodes the bytes, throwing before a file exists. WriteJournalExport takes that
 * result and puts log row and file in place within one RunWrite. EarlierJournalExports reads the
 * log back, both for the warning text and for the row just written.
 */
#include "ledger/journal/journal_export.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

#include "core/billing_month.h"
#include "core/errors.h"
#include "db/database.h"
#include "ledger/journal/journal_file.h"

namespace {

// Firebird sequences stand outside transaction control, so a write rolled back leaves a gap in the
// ids, not a number used twice.
std::int64_t nextExportId(Db& db) {
  QSqlQuery query = db.query("SELECT NEXT VALUE FOR HOSEIKYU_JOURNAL_EXPORT_SEQ FROM RDB$DATABASE");
  const std::int64_t id = query.next() ? query.value(0).toLongLong() : 0;
  CheckQuery(query);
  return id;
}

std::int64_t logExport(Db& db, const QString& path, const PreparedJournal& prepared) {
  const std::int64_t id = nextExportId(db);
  const Journal& journal = prepared.journal;
  // The SELECT finds this connection's own MON$ATTACHMENTS row, so user and machine are those the
  // server knows. The totals go as plain text and are cast to NUMERIC(18,4), with no floating
  // point between.
  db.execPrepared(
      "INSERT INTO HOSEIKYU_JOURNAL_EXPORT (EXPORT_ID, FIRST_MONTH, LAST_MONTH, PRODUCT, FILE_NAME,"
      " EXPORTED_AT, OS_USER, MACHINE, ENTRY_COUNT, SALES_TOTAL, RECEIPTS_TOTAL)"
      " SELECT ?, ?, ?, ?, ?, CURRENT_TIMESTAMP, A.MON$REMOTE_OS_USER, A.MON$REMOTE_HOST, ?,"
      " CAST(? AS NUMERIC(18,4)), CAST(? AS NUMERIC(18,4))"
      " FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION",
      {QVariant(qlonglong(id)), journal.period.first, journal.period.last,
       JournalProductKey(prepared.settings.product), QFileInfo(path).absoluteFilePath(),
       int(journal.entries.size()), journal.salesTotal().toPlainText(),
       journal.receipts.toPlainText()});
  return id;
}

}  // namespace

QList<LoggedJournalExport> EarlierJournalExports(Db& db, const JournalPeriod& period) {
  // Two ranges overlap when each begins no later than the other ends, hence the last month is
  // bound first. With April to June logged and June to July asked, April <= July and June >= June,
  // so the row is found.
  QSqlQuery query = db.query(
      "SELECT EXPORT_ID, FIRST_MONTH, LAST_MONTH, PRODUCT, FILE_NAME, EXPORTED_AT, OS_USER,"
      " MACHINE, ENTRY_COUNT, " + ExactMoneySql("SALES_TOTAL") + ", " +
          ExactMoneySql("RECEIPTS_TOTAL") +
          " FROM HOSEIKYU_JOURNAL_EXPORT WHERE FIRST_MONTH<=? AND LAST_MONTH>=?"
          " ORDER BY EXPORTED_AT, EXPORT_ID",
      {MonthStart(period.last), MonthStart(period.first)});
  QList<LoggedJournalExport> exports;
  while (query.next())
    exports.append({.exportId = query.value(0).toLongLong(),
                    .period = {query.value(1).toDate(), query.value(2).toDate()},
                    .product = JournalProductFromKey(query.value(3).toString()),
                    .fileName = query.value(4).toString(),
                    .exportedAt = query.value(5).toDateTime(),
                    .osUser = query.value(6).toString().trimmed(),
                    .machine = query.value(7).toString().trimmed(),
                    .entryCount = query.value(8).toInt(),
                    .sales = MoneyFromFieldOrZero(query.value(9)),
                    .receipts = MoneyFromFieldOrZero(query.value(10))});
  CheckQuery(query);
  return exports;
}

QString EarlierJournalExportText(const LoggedJournalExport& logged) {
  QStringList who;
  if (!logged.osUser.isEmpty()) who << logged.osUser;
  if (!logged.machine.isEmpty()) who << logged.machine;
  QStringList details;
  if (!who.isEmpty()) details << who.join(QStringLiteral("・"));
  details << QFileInfo(logged.fileName).fileName()
          << QStringLiteral("売上 %1").arg(YenText(logged.sales))
          << QStringLiteral("入金 %1").arg(YenText(logged.receipts));
  const QString product =
      logged.product ? JournalProductName(*logged.product) : QStringLiteral("不明な会計ソフト");
  // The four-argument arg() fills its places in one pass, so a file name holding %1 is not taken
  // for a place.
  return QStringLiteral("%1分を %2 に%3の形式で書き出しています（%4）。")
      .arg(JournalPeriodText(logged.period),
           logged.exportedAt.toString("yyyy/MM/dd HH:mm"), product,
           details.join(QStringLiteral("、")));
}

PreparedJournal PrepareJournal(Db& db, const JournalPeriod& period,
                               std::optional<JournalProduct> product) {
  PreparedJournal prepared;
  prepared.settings = ReadJournalSettings(db);
  if (product && *product != prepared.settings.product) {
    // Only this copy changes, not the stored settings. The categories must follow the product:
    // Yayoi's 課税売上込10% becomes 課税売上10% for Freee.
    prepared.settings.product = *product;
    for (SaleAccount& sale : prepared.settings.sales)
      sale.taxCategory = CategoryForProduct(sale.taxCategory, *product);
  }
  if (const QString problem = JournalSettingsProblem(prepared.settings); !problem.isEmpty())
    throw InputError(problem + "会計ソフト連携の設定で設定してください。");
  prepared.journal = BuildJournal(ReadJournalSource(db, period, prepared.settings), prepared.settings);
  if (prepared.journal.entries.isEmpty())
    throw InputError(JournalPeriodText(prepared.journal.period) +
                     "には書き出す売上も入金もありません。ファイルは作成していません。");
  prepared.bytes = JournalFileBytes(prepared.journal, prepared.settings.product);
  return prepared;
}

LoggedJournalExport WriteJournalExport(const QString& path, const PreparedJournal& prepared) {
  LoggedJournalExport logged;
  bool fileWritten = false;
  try {
    RunWrite([&](Db& db) {
      const std::int64_t id = logExport(db, path, prepared);
      // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves
      // what stood at the path. The log row goes first, so that a refused INSERT comes before the
      // file is touched.
      QSaveFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(prepared.bytes) != prepared.bytes.size() ||
          !file.commit())
        throw InputError("ファイルに書き込めません: " + path + "（" + file.errorString() + "）");
      fileWritten = true;
      // Read back within the same write, since time, user and machine are filled in by the
      // database.
      for (const LoggedJournalExport& earlier : EarlierJournalExports(db, prepared.journal.period))
        if (earlier.exportId == id) logged = earlier;
    });
  } catch (...) {
    // The flag is set only after the file's commit(), so an earlier failure removes nothing at the
    // path.
    if (fileWritten) QFile::remove(path);
    throw;
  }
  return logged;
}
