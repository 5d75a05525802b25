/*
 * Reads one patient's master data and ledger rows, then groups them into card lines by claim date.
 * ReadLedgerCardRows fills the three row lists in date order; CardMonths merges them through a map
 * and leaves in each line indexes into the billed and paid lists, so those lists must stay
 * unchanged while the lines are in use. CardPeriod picks lines by date, and TotalsOf adds up the
 * lines it is handed, relying on their ascending order for the closing balance.
 */
#include "ledger/ledger_card/ledger_card_rows.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>

#include "db/database.h"
#include "core/billing_month.h"
#include "ledger/patients/patients.h"

namespace {

QString textField(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

CardPatient readPatient(Db& db, std::int32_t patientId) {
  CardPatient patient;
  patient.id = patientId;
  // When no patient is found the id is still kept and found stays false, so the ledger rows can be
  // read and shown without a name.
  if (const std::optional<PatientRecord> found = ReadPatient(db, patientId)) {
    patient.found = true;
    patient.code = found->code;
    patient.familyName = found->familyName;
    patient.firstName = found->firstName;
    patient.familyKana = found->familyKana;
    patient.firstKana = found->firstKana;
    patient.sexCode = found->sexCode;
    patient.birthday = found->birthday;
  }
  return patient;
}

std::vector<CardBalanceRow> readBalances(Db& db, std::int32_t patientId) {
  std::vector<CardBalanceRow> balances;
  QSqlQuery query = db.query("SELECT CLAIM_DATE, " + ExactMoneySql("ZENZAN") + ", " + ExactMoneySql("SEIKYU") +
                             ", " + ExactMoneySql("NYUKIN") + ", " + ExactMoneySql("KURIKOSHI") +
                             " FROM ZANDAKA WHERE PATIENT_ID=? ORDER BY CLAIM_DATE",
                             {patientId});
  while (query.next()) {
    balances.push_back({query.value(0).toDate(), MoneyFromField(query.value(1)),
                        MoneyFromField(query.value(2)), MoneyFromField(query.value(3)),
                        MoneyFromField(query.value(4))});
  }
  // next() returns false on a fetch error as well as after the last row; without this check a
  // broken read would pass for a shorter ledger.
  CheckQuery(query);
  return balances;
}

std::vector<CardBilledRow> readBilled(Db& db, std::int32_t patientId) {
  std::vector<CardBilledRow> billed;
  // The LEFT JOIN keeps bills whose provider is no longer in PROVIDER; their name comes back NULL
  // and turns into an empty string. The id at the end of the sort fixes the order of bills alike
  // in date, month and type.
  QSqlQuery query = db.query(
      "SELECT S.SEIKYU_ID, S.CLAIM_DATE, S.TARGET_DATE, S.CLAIM_TYPE, S.PROVIDER_ID,"
      " P.PROVIDER_NAME, " +
      ExactMoneySql("S.KINGAKU") +
      ", S.REMARKS FROM SEIKYU S LEFT JOIN PROVIDER P ON S.PROVIDER_ID=P.PROVIDER_ID"
      " WHERE S.PATIENT_ID=? ORDER BY S.CLAIM_DATE, S.TARGET_DATE, S.CLAIM_TYPE, S.SEIKYU_ID",
      {patientId});
  while (query.next()) {
    CardBilledRow row;
    row.id = query.value(0).toInt();
    row.claimDate = query.value(1).toDate();
    row.targetDate = query.value(2).toDate();
    if (!query.value(3).isNull()) row.claimType = query.value(3).toInt();
    row.providerId = textField(query.value(4));
    row.providerName = textField(query.value(5));
    row.amount = MoneyFromField(query.value(6));
    row.remarks = textField(query.value(7));
    billed.push_back(std::move(row));
  }
  CheckQuery(query);
  return billed;
}

std::vector<CardPaidRow> readPaid(Db& db, std::int32_t patientId) {
  std::vector<CardPaidRow> paid;
  QSqlQuery query = db.query("SELECT NYUKIN_ID, CLAIM_DATE, NYUKIN_DATE, " + ExactMoneySql("KINGAKU") +
                             " FROM NYUKIN WHERE PATIENT_ID=? ORDER BY CLAIM_DATE, NYUKIN_ID",
                             {patientId});
  while (query.next()) {
    paid.push_back({query.value(0).toInt(), query.value(1).toDate(), query.value(2).toDate(),
                    MoneyFromField(query.value(3))});
  }
  CheckQuery(query);
  return paid;
}

}  // namespace

LedgerCardRows ReadLedgerCardRows(Db& db, std::int32_t patientId) {
  LedgerCardRows rows;
  rows.patient = readPatient(db, patientId);
  rows.balances = readBalances(db, patientId);
  rows.billed = readBilled(db, patientId);
  rows.paid = readPaid(db, patientId);
  return rows;
}

std::optional<Money> CardMonth::billedShown() const {
  // A stored row wins even when its amount is NULL: the line then shows an empty amount, not the
  // sum of its bills. The sum stands in just for a month without a balance row.
  if (balance) return balance->seikyu;
  if (!billedRows.empty()) return billedRowsSum;
  return std::nullopt;
}

std::optional<Money> CardMonth::paidShown() const {
  if (balance) return balance->nyukin;
  if (!paidRows.empty()) return paidRowsSum;
  return std::nullopt;
}

std::vector<CardMonth> CardMonths(const LedgerCardRows& rows) {
  std::map<QDate, CardMonth> byDate;
  auto monthOf = [&](const QDate& claimDate) -> CardMonth& {
    // operator[] creates the line on first use, so a date known from just one of the three tables
    // still gets its line.
    CardMonth& month = byDate[claimDate];
    month.claimDate = claimDate;
    return month;
  };
  for (const CardBalanceRow& balance : rows.balances) monthOf(balance.claimDate).balance = balance;
  for (std::size_t i = 0; i < rows.billed.size(); ++i) {
    const CardBilledRow& row = rows.billed[i];
    CardMonth& month = monthOf(row.claimDate);
    // A NULL amount adds 0 but still marks its claim type as present, so the month shows 0 there
    // instead of nothing. A row without a claim type matches neither test below and counts in
    // billedRowsSum alone.
    const Money amount = row.amount.value_or(Money());
    month.billedRowsSum += amount;
    if (row.claimType == kClaimTypeCare) month.careBilled = month.careBilled.value_or(Money()) + amount;
    if (row.claimType == kClaimTypeSelfPay)
      month.selfPaidBilled = month.selfPaidBilled.value_or(Money()) + amount;
    month.billedRows.push_back(i);
  }
  for (std::size_t i = 0; i < rows.paid.size(); ++i) {
    const CardPaidRow& row = rows.paid[i];
    CardMonth& month = monthOf(row.claimDate);
    month.paidRowsSum += row.amount.value_or(Money());
    // Payments come sorted by id within a claim date, not by payment date, so the latest date has
    // to be searched for. Rows without a valid date are passed over.
    if (row.paidOn.isValid() && (!month.paidOn || *month.paidOn < row.paidOn))
      month.paidOn = row.paidOn;
    month.paidRows.push_back(i);
  }
  std::vector<CardMonth> months;
  months.reserve(byDate.size());
  // The map runs in ascending date order, which TotalsOf needs to find the latest balance.
  for (auto& [date, month] : byDate) months.push_back(std::move(month));
  return months;
}

bool CardPeriod::contains(const QDate& claimDate) const {
  if (from && claimDate < *from) return false;
  // The upper bound is the first day of the month after `to`, left out itself. A period of April
  // to June thus holds a line dated 15 June but not one dated 1 July.
  if (to && claimDate >= AddMonths(*to, 1)) return false;
  return true;
}

CardTotals TotalsOf(const std::vector<const CardMonth*>& months) {
  CardTotals totals;
  auto add = [](std::optional<Money>& total, const std::optional<Money>& amount) {
    // The total stays empty until the first amount arrives, which keeps "no such rows" apart from
    // a sum of 0.
    if (amount) total = total.value_or(Money()) + *amount;
  };
  for (const CardMonth* month : months) {
    add(totals.careBilled, month->careBilled);
    add(totals.selfPaidBilled, month->selfPaidBilled);
    totals.billed += month->billedShown().value_or(Money());
    totals.paid += month->paidShown().value_or(Money());
    // Overwritten rather than summed: the last line with a stored row decides, and a NULL there
    // gives 0. Lines without a stored row leave the earlier balance standing.
    if (month->balance) totals.balance = month->balance->kurikoshi.value_or(Money());
  }
  return totals;
}

QString CardMonthText(const QDate& claimDate) {
  const QString month = EraMonthText(claimDate);
  // An ordinary line is dated the first and needs no day; naming the day tells a stray line of the
  // 15th from its month's own line.
  if (claimDate.day() == 1) return month;
  return month + QString::number(claimDate.day()) + "日";
}

QString PrintedCardMonthText(const QDate& claimDate) {
  return PrintedEraText(claimDate, claimDate.day() == 1 ? EraTextPart::Month : EraTextPart::Day);
}
