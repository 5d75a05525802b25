#include "demo_ledger.h"

#include <QSet>
#include <algorithm>
#include <optional>
#include <random>

#include "core/bank_kana.h"
#include "core/billing_month.h"
#include "core/money.h"
#include "core/progress.h"
#include "db/database.h"
#include "ledger/balances/balance.h"
#include "ledger/balances/latest_balances.h"
#include "ledger/debit_import/debit_preview.h"
#include "ledger/billing_import/billed_amount_import.h"
#include "ledger/accounts/patient_account.h"
#include "ledger/billing_import/billed_amount_query.h"
#include "ledger/debit_request/debit_settings.h"
#include "ledger/medical_deduction/deduction_settings.h"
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
    rows.append(ImportValuesOf(row));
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

// Who pays by debit: the patients whose account is in force and not stopped.
QSet<std::int32_t> debitingPatients(Db& db) {
  QSet<std::int32_t> debiting;
  for (const PatientAccount& account : ReadAccounts(db))
    if (!account.stopped) debiting.insert(account.patientId);
  return debiting;
}

// The day a payment at the counter or by transfer came: some day between
// the 10th of the billing month, when the statements are out, and the 9th
// of the next; a late payer's in the next month.  Never after today.
QDate counterDay(const QDate& month, bool late, std::mt19937& random, const QDate& today) {
  const QDate first = late ? AddMonths(month, 1) : month.addDays(9);
  QDate day = first.addDays(static_cast<int>(random() % (late ? 20 : 30)));
  if (day <= today) return day;
  const QDate earliest = std::max(month, today.addDays(-6));
  return earliest.addDays(static_cast<int>(random() % (earliest.daysTo(today) + 1)));
}

// The month's payments, patient by patient in the balance list's order, each
// stored as the office stores it: what a patient owes is what the list shows
// for the month, the previous balance and the month's bill.  A patient with
// a debit account who owes the month's amount pays it on the debit day (a
// debit not yet due is not paid); the others, and late payers whose debit
// failed, pay at the counter or by transfer on a day of their own.
int enterPayments(const QDate& month, int monthIndex, const QDate& today, quint32 seed) {
  std::unique_ptr<Db> connection = OpenWorkDatabase();
  Db& db = *connection;
  BalanceListAmounts amounts(db, month);
  const QSet<std::int32_t> debiting = debitingPatients(db);
  const QDate debitDay = DebitDateOfMonth(month, ReadDebitSettings(db));
  const bool latestMonth = MonthStart(today) == month;
  int payments = 0;
  for (const PatientRecord& patient : ReadPatients(db, PatientScope::Listed)) {
    const ShownBalance shown = amounts.of(patient.id);
    const Money owed = shown.previousBalance.value_or(Money()) + shown.billed.value_or(Money());
    const Money paid = paymentFor(patient.id, monthIndex, latestMonth, owed, seed);
    if (paid.isZero()) continue;
    std::seed_seq sequence{seed, static_cast<quint32>(patient.id), static_cast<quint32>(monthIndex), 7u};
    std::mt19937 random(sequence);
    MonthPayment payment{.patientId = patient.id, .month = month, .amount = paid, .remarks = ""};
    const Habit habit = habitOf(patient.id, seed);
    // A late payer's debit fails; the money comes at the counter later.
    if (debiting.contains(patient.id) && paid == owed && habit != Habit::Late) {
      if (debitDay > today) continue;
      payment.paidOn = debitDay;
      payment.remarks = kDebitRemarks;
      payment.means = PaymentMeans::Debit;
    } else {
      const bool late = habit == Habit::Late || random() % 100 < 5;
      payment.paidOn = counterDay(month, late, random, today);
      // Some pay by bank transfer, the others at the counter.
      payment.means = random() % 100 < 30 ? PaymentMeans::Transfer : PaymentMeans::Cash;
    }
    RunWrite(db, [&](Db& write) { StoreMonthPaymentAndBalance(write, payment); });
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

// The office's debit settings and a bank account for most patients, so that
// 口座振替's 依頼データ作成 has patients to debit: some accounts stopped, a
// few patients without one.  Banks and branches are ones the bank table
// knows.
void writeDemoAccounts(quint32 seed) {
  std::unique_ptr<Db> db = OpenWorkDatabase();
  DebitSettings settings;
  settings.consignorCode = QStringLiteral("1234567890");
  settings.consignorName = QStringLiteral("カ）ホホエミケア");
  settings.bankCode = QStringLiteral("0005");
  settings.branchCode = QStringLiteral("001");
  settings.accountNumber = QStringLiteral("1234567");
  WriteDebitSettings(*db, settings);

  struct Branch {
    const char* bank;
    const char* branch;
  };
  const Branch branches[] = {{"0005", "001"}, {"0005", "002"}, {"0009", "001"},
                             {"0009", "005"}, {"9900", "018"}};
  std::mt19937 random(seed ^ 0x5a5a5a5au);
  QList<PatientAccount> accounts;
  int index = 0;
  for (const PatientRecord& patient : ReadPatients(*db, PatientScope::Listed)) {
    ++index;
    if (index % 7 == 3) continue;  // pays at the counter
    const Branch& branch = branches[random() % std::size(branches)];
    PatientAccount account;
    account.patientId = patient.id;
    account.bankCode = branch.bank;
    account.branchCode = branch.branch;
    account.accountType = QStringLiteral("1");
    account.accountNumber = QString::number(1000000 + static_cast<int>(random() % 9000000));
    account.holderName = ToBankKana(patient.familyKana + " " + patient.firstKana);
    if (index % 11 == 5) {
      account.stopped = true;
      account.stopReason = QStringLiteral("口座変更の手続き中");
    }
    accounts << account;
  }
  Transaction transaction(*db);
  StoreAccounts(*db, accounts);
  transaction.commit();
}

// Each provider's 医療費控除 class by what its name says it is, and the
// care-plan office of every patient, so that the yearly receipts count.
void writeDemoDeductionSettings() {
  std::unique_ptr<Db> db = OpenWorkDatabase();
  QList<ProviderDeductionSetting> providers = ReadProviderDeductionSettings(*db);
  for (ProviderDeductionSetting& provider : providers) {
    const QString& name = provider.providerName;
    if (name.contains(QStringLiteral("訪問看護")) || name.contains(QStringLiteral("通所リハ"))) {
      provider.serviceClass = ServiceClass::Medical;
      if (name.contains(QStringLiteral("通所リハ"))) provider.selfPayCounts = true;
    } else if (name.contains(QStringLiteral("グループホーム"))) {
      provider.serviceClass = ServiceClass::Excluded;
    } else {
      provider.serviceClass = ServiceClass::Welfare;
    }
  }
  QList<CarePlanSetting> plans = ReadCarePlanSettings(*db);
  for (CarePlanSetting& plan : plans) plan.planOffice = QStringLiteral("ひまわり居宅介護支援事業所");
  SaveDeductionSettings(*db, providers, plans);
}

}  // namespace

DemoLedgerTotals WriteDemoLedger(const QDate& today, int months, quint32 seed) {
  writeDemoOffice();
  // The accounts first: who pays by debit decides the day a payment came.
  writeDemoAccounts(seed);
  DemoLedgerTotals totals;
  const QDate last = MonthStart(today);
  for (int index = 0; index < months; ++index) {
    const QDate month = AddMonths(last, index - (months - 1));
    totals.importedRows += importMonth(month);
    totals.payments += enterPayments(month, index, today, seed);
  }
  writeDemoDeductionSettings();
  return totals;
}
