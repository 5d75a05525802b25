/*
 * Turns what FindLedgerBreaks reports for one patient into short notes keyed by claim date. The
 * breaks arrive sorted by date and then rule, so appending them in turn keeps the notes of a date
 * in rule order.
 */
#include "ledger/ledger_card/ledger_card_marks.h"

#include "core/money.h"
#include "ledger/check/ledger_check.h"

namespace {

QString signedYen(Money amount) { return (amount > Money() ? "+" : "") + YenText(amount); }

// The rule, then what is stored against what it should be and by how much.
QString noteOf(const LedgerBreak& found) {
  const QString rule = LedgerRuleText(found.rule);
  switch (found.rule) {
    case LedgerRule::NotFirstOfMonth:
      return rule + "（" + found.claimDate.toString("yyyy/MM/dd") + "）";
    case LedgerRule::MissingRow:
      return found.expected ? rule + "（繰り越すべき残高 " + YenText(*found.expected) + "）" : rule;
    default:
      break;
  }
  // An empty stored amount is written as 空欄 and has no difference to show. A record of 1,200 where
  // 1,000 is right gets the difference +200.
  const QString stored = found.stored ? YenText(*found.stored) : QString("空欄");
  QString note = rule + "（記録 " + stored;
  if (found.expected) note += "、正しくは " + YenText(*found.expected);
  if (found.stored && found.expected) note += "、差 " + signedYen(*found.stored - *found.expected);
  return note + "）";
}

}  // namespace

QMap<QDate, QStringList> ReadBreakNotes(Db& db, std::int32_t patientId) {
  QMap<QDate, QStringList> notes;
  for (const LedgerBreak& found : FindLedgerBreaks(db, patientId))
    notes[found.claimDate] << noteOf(found);
  return notes;
}
