#include "demo_ledger.h"

#include <optional>
#include <random>

#include "core/billing_month.h"
#include "core/money.h"
#include "core/progress.h"
#include "db/database.h"
#include "ledger/balances/latest_balances.h"
#include "ledger/billing_import/seikyu_import.h"
#include "ledger/billing_import/seikyu_query.h"
#include "ledger/patients/patients.h"
#include "ledger/payments/month_payment.h"
#include "ledger/schema/program_tables.h"
#include "ledger/statements/office_info.h"

namespace {

QString eraMonth(const QDate& month) { return FormatEraMonth(month.toString("yyyy/MM/dd")); }

// The month's billed amounts as the import screen imports them when every
// row of its list is ticked.
int importMonth(const QDate& month) {
  std::unique_ptr<Db> db = OpenWorkDatabase();
  const std::optional<QList<BilledAmountRow>> found = ReadBilledAmounts(*db, month);
  if (!found) return 0;
  QList<ImportRowValues> rows;
  for (const BilledAmountRow& row : *found) {
    if (!row.serviceMonth.isValid())
      throw DemoLedgerError("a claim of " + eraMonth(month).toStdString() + " names no service month");
    rows.append({.patientId = row.patientId,
                 .providerId = row.providerId.isNull() ? QString("") : row.providerId,
                 .serviceMonth = MonthStart(row.serviceMonth),
                 .careAmount = row.careAmount,
                 .selfPay = row.selfPay});
  }
  if (rows.isEmpty()) return 0;
  Progress progress;
  return ImportBilledAmounts(*db, month, rows, progress);
}

// How a patient pays, fixed per patient.
enum class Habit { OnTime, Ahead, Late, Partly, Never };

Habit habitOf(std::int32_t patientId, quint32 seed) {
  std::seed_seq sequence{seed, static_cast<quint32>(patientId)};
  std::mt19937 random(sequence);
  const unsigned roll = random() % 100;
  if (roll < 4) return Habit::Never;
  if (roll < 16) return Habit::Late;
  if (roll < 30) return Habit::Partly;
  if (roll < 36) return Habit::Ahead;
  return Habit::OnTime;
}

// What the patient pays in the month, given what the row says they owe; a
// patient with credit from an earlier month pays nothing.
Money paymentFor(std::int32_t patientId, int monthIndex, bool latestMonth, Money owed,
                 quint32 seed) {
  if (owed <= Money()) return Money();
  std::seed_seq sequence{seed, static_cast<quint32>(patientId), static_cast<quint32>(monthIndex)};
  std::mt19937 random(sequence);
  // The latest month was billed only days ago: few have paid yet.
  if (latestMonth && random() % 100 >= 35) return Money();
  switch (habitOf(patientId, seed)) {
    case Habit::Never: return Money();
    case Habit::Late: return monthIndex % 2 == 0 ? Money() : owed;
    case Habit::Partly: {
      const std::int64_t percent = 50 + random() % 41;
      const std::int64_t yen = owed.units() / Money::kScale * percent / 100 / 1000 * 1000;
      return Money::fromYen(yen);
    }
    case Habit::Ahead: {
      // A round sum that leaves some credit for the next month.
      const std::int64_t yen = (owed.units() / Money::kScale / 10000 + 1) * 10000;
      return Money::fromYen(yen);
    }
    case Habit::OnTime: break;
  }
  return owed;
}

// The month's payments, patient by patient in the balance list's order, each
// stored as a payment typed into the list is: what a patient owes is what
// the list shows for the month, the previous balance and the month's bill.
int enterPayments(const QDate& month, int monthIndex, bool latestMonth, quint32 seed) {
  std::unique_ptr<Db> connection = OpenWorkDatabase();
  Db& db = *connection;
  BalanceListAmounts amounts(db, month);
  int payments = 0;
  for (const PatientRecord& patient : ReadPatients(db, PatientScope::Listed)) {
    const ShownBalance shown = amounts.of(patient.id);
    const Money owed = shown.zenzan.value_or(Money()) + shown.seikyu.value_or(Money());
    const Money paid = paymentFor(patient.id, monthIndex, latestMonth, owed, seed);
    if (paid.isZero()) continue;
    RunWrite(db, [&](Db& write) { EnterTypedPayment(write, patient.id, month, paid); });
    ++payments;
  }
  return payments;
}

// The particulars of an invented office, so that the demo's statements show
// a complete issuer block.
void writeDemoOffice() {
  std::unique_ptr<Db> db = OpenWorkDatabase();
  AddMissingProgramTables(*db);
  SaveOfficeInfo(*db, {.name = QStringLiteral("株式会社ほほえみケア 介護サービスほほえみ"),
                       .postalCode = QStringLiteral("179-0072"),
                       .address = QStringLiteral("東京都練馬区光が丘九丁目9番9号\nほほえみビル2階"),
                       .telephone = QStringLiteral("03-0000-1234"),
                       .registrationNumber = QStringLiteral("T1234567890123"),
                       .bankAccounts = QStringLiteral("ひかり銀行 光が丘支店 普通 1234567\n"
                                                      "口座名義 カ）ホホエミケア"),
                       .footNote = QStringLiteral("ご不明な点は上記の電話番号までお問い合わせください。")});
}

}  // namespace

DemoLedgerTotals WriteDemoLedger(const QDate& lastMonth, int months, quint32 seed) {
  writeDemoOffice();
  DemoLedgerTotals totals;
  const QDate last = MonthStart(lastMonth);
  for (int index = 0; index < months; ++index) {
    const QDate month = AddMonths(last, index - (months - 1));
    totals.importedRows += importMonth(month);
    totals.payments += enterPayments(month, index, index == months - 1, seed);
  }
  return totals;
}
