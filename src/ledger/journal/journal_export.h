#pragma once
// The journal export: the period's entries read and built by the shared
// settings, written as the product's import file, and logged
// (HOSEIKYU_JOURNAL_EXPORT: the months, the product, the file, when and by
// whom, the totals).  An accounting product books a file imported twice
// twice over, so an export names the earlier exports of its months.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/money.h"
#include "ledger/journal/journal.h"
#include "ledger/journal/journal_settings.h"

class Db;

struct LoggedJournalExport {
  std::int64_t exportId = 0;
  JournalPeriod period;
  std::optional<JournalProduct> product;
  QString fileName;
  QDateTime exportedAt;
  QString osUser;
  QString machine;
  int entryCount = 0;
  Money sales;
  Money receipts;
};

// The exports logged whose months overlap the period, oldest first.
QList<LoggedJournalExport> EarlierJournalExports(Db& db, const JournalPeriod& period);

// 「令和8年12月分を 2026/12/28 10:15 に弥生会計の形式で書き出しています
// （tanaka・DESK1、journal.csv、売上 1,234円、入金 1,000円）。」
QString EarlierJournalExportText(const LoggedJournalExport& logged);

// The warning before an export of months exported before.
inline const QString kJournalTwiceWarning = QStringLiteral(
    "会計ソフトは同じ仕訳を取り込むたびに計上するため、もう一度取り込むと二重に計上されます。");

// What an export will write: the settings it was built by (the product
// given, else the settings'), the entries and the file's bytes.
struct PreparedJournal {
  JournalSettings settings;
  Journal journal;
  QByteArray bytes;
};

// Reads the settings and the period's rows and builds the file.  Throws
// InputError when the settings lack an account, the period holds nothing to
// book, an amount has a fraction of a yen or a text cannot be written in
// CP932; DbError.
PreparedJournal PrepareJournal(Db& db, const JournalPeriod& period,
                               std::optional<JournalProduct> product = std::nullopt);

// Writes the file and logs the export in one write: the file is in place
// before the log is committed and removed again should the commit fail.
// Throws InputError when the file cannot be written, DbError.
LoggedJournalExport WriteJournalExport(const QString& path, const PreparedJournal& prepared);
