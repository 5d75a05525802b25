/*
 * Turns the billed rows and payments of a period into double-entry journal entries.
 * ReadJournalSource fetches the rows into a JournalSource, and BuildJournal works on that alone,
 * without the database. JournalBuilder sums the amounts in ordered maps whose keys fix both the
 * grouping and the order of the entries, then makes a debit and credit line from each sum that is
 * not zero. Both steps should get the same settings, since they decide whether patient names are
 * read and whether they are used.
 */
#include "ledger/journal/journal.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <map>
#include <tuple>

#include "core/billing_month.h"
#include "core/errors.h"
#include "core/patient_names.h"
#include "db/database.h"
#include "ledger/patients/patients.h"

namespace {

QDate monthEnd(const QDate& month) { return QDate(month.year(), month.month(), month.daysInMonth()); }

// The two bounds of a half-open range: November to December 2026 gives 2026-11-01 and 2027-01-01,
// so that every day of the last month is included.
QVariantList periodValues(const JournalPeriod& period) {
  return {MonthStart(period.first), AddMonths(MonthStart(period.last), 1)};
}

// The rows as they are: the builder sums them, and a row's amount fits a
// double exactly.
void readBilledRows(Db& db, JournalSource& source) {
  QSqlQuery query = db.query(
      "SELECT S.PATIENT_ID, S.CLAIM_DATE, S.TARGET_DATE, S.CLAIM_TYPE, S.KINGAKU"
      " FROM SEIKYU S WHERE S.CLAIM_DATE>=? AND S.CLAIM_DATE<?",
      periodValues(source.period));
  while (query.next()) {
    source.billed.append({.patientId = query.value(0).toInt(),
                          .billingMonth = query.value(1).toDate(),
                          .serviceMonth = query.value(2).toDate(),
                          .kind = SaleKindOfClaimType(query.value(3)),
                          .amount = MoneyFromFieldOrZero(query.value(4))});
  }
  CheckQuery(query);
}

// The remarks travel only for a payment whose means was never stored.
void readPaidRows(Db& db, JournalSource& source) {
  // The left join keeps payments that have no stored means. Rows are chosen by billing month, not
  // by payment day, so a receipt can be dated outside the period.
  QSqlQuery query = db.query(
      "SELECT N.NYUKIN_ID, N.PATIENT_ID, N.CLAIM_DATE, N.NYUKIN_DATE, N.KINGAKU,"
      " M.MEANS, CASE WHEN M.MEANS IS NULL THEN N.REMARKS END"
          " FROM NYUKIN N LEFT JOIN HOSEIKYU_PAYMENT_MEANS M ON M.NYUKIN_ID=N.NYUKIN_ID"
          " WHERE N.CLAIM_DATE>=? AND N.CLAIM_DATE<?",
      periodValues(source.period));
  while (query.next()) {
    const QDate billingMonth = query.value(2).toDate();
    const QDate paidOn = query.value(3).toDate();
    source.paid.append({.paymentId = query.value(0).toInt(),
                        .patientId = query.value(1).toInt(),
                        .billingMonth = billingMonth,
                        .paidOn = paidOn.isValid() ? paidOn : MonthStart(billingMonth),
                        .means = MeansOfStoredPayment(query.value(5), query.value(6).toString()),
                        .amount = MoneyFromFieldOrZero(query.value(4))});
  }
  CheckQuery(query);
}

void readPatientNames(Db& db, JournalSource& source) {
  for (const PatientRecord& patient : ReadPatients(db, PatientScope::All))
    source.patients.insert(patient.id,
                           {patient.code, PatientFullName(patient.familyName, patient.firstName)});
}

// What the lines of one patient call the patient: its name in the 摘要, its
// code and name as the 補助科目 of 売掛金.
struct PatientNaming {
  // Starts with a space when there is a patient, so it can be appended directly to the text before
  // it; empty for patient 0.
  QString memo;
  QString subAccount;
};

// Keeps references to the source and settings, so both must outlive it. Meant for one build(): the
// totals and entries accumulate in journal_, and a second call would count everything twice.
class JournalBuilder {
 public:
  JournalBuilder(const JournalSource& source, const JournalSettings& settings)
      : source_(source), settings_(settings) {
    journal_.period = source.period;
    // The ranks must exist before rows are added, as they are part of the sorting keys.
    rankPatientsByCode();
  }

  Journal build() {
    addSales();
    addReceipts();
    return journal_;
  }

 private:
  // Sales are grouped by date and patient (its rank by code, and its id; 0
  // when not per patient); receipts by date, means, patient and payment.
  using SaleKey = std::tuple<qint64, int, std::int32_t>;
  using ReceiptKey = std::tuple<qint64, int, int, std::int32_t, std::int32_t>;

  // Equal codes are ordered by patient id. A patient not in the list has no rank, and value()
  // gives 0, which sorts ahead of the ranked ones.
  void rankPatientsByCode() {
    QList<std::pair<QString, std::int32_t>> codes;
    for (auto it = source_.patients.cbegin(); it != source_.patients.cend(); ++it)
      codes.append({it->code, it.key()});
    std::sort(codes.begin(), codes.end());
    for (int i = 0; i < codes.size(); ++i) rank_.insert(codes[i].second, i + 1);
  }

  // For a service month of October billed in November, the sale is dated 31 October, or 30
  // November when saleOnBillingMonth is set. A row without a service month falls back to the
  // billing month.
  QDate saleDate(const JournalBilled& row) const {
    const bool onService = !settings_.saleOnBillingMonth && row.serviceMonth.isValid();
    return monthEnd(onService ? row.serviceMonth : row.billingMonth);
  }

  // The reference points into the hash and may not survive the next insert, so use it at once or
  // copy it, as addReceipts does. monthText and receiptText return references of the same kind.
  const PatientNaming& naming(std::int32_t patientId) {
    auto known = namings_.constFind(patientId);
    if (known != namings_.cend()) return *known;
    PatientNaming named;
    if (patientId != 0) {
      // An id missing from the source is shown by number: patient 123 gets the code "[123]" and no
      // name, and the memo then uses the code.
      const JournalPatient patient = source_.patients.value(
          patientId, {QStringLiteral("[%1]").arg(patientId), QString()});
      const QString label = (patient.code + " " + patient.name).trimmed();
      named = {" " + (patient.name.isEmpty() ? patient.code : patient.name),
               settings_.patientSubAccounts ? label : QString()};
    }
    return *namings_.insert(patientId, named);
  }

  const QString& monthText(const QDate& date) {
    auto known = monthTexts_.constFind(date);
    if (known != monthTexts_.cend()) return *known;
    return *monthTexts_.insert(date, EraMonthText(date) + QStringLiteral("分 "));
  }

  void addSales() {
    std::map<SaleKey, std::array<Money, 3>> sales;
    for (const JournalBilled& row : source_.billed) {
      // Id 0 stands for everyone: when sales are not per patient, all rows of one date share a key
      // and are summed together.
      const std::int32_t patient = settings_.salesPerPatient ? row.patientId : 0;
      sales[{saleDate(row).toJulianDay(), rank_.value(patient), patient}]
           [static_cast<int>(row.kind)] += row.amount;
      // The totals are taken from the rows, independent of the grouping, and so also cover amounts
      // that cancel out and get no line.
      journal_.sales[static_cast<int>(row.kind)] += row.amount;
    }
    journal_.entries.reserve(journal_.entries.size() + qsizetype(sales.size()));
    for (const auto& [key, amounts] : sales) {
      const QDate date = QDate::fromJulianDay(std::get<0>(key));
      JournalEntry entry{.date = date, .sale = true, .lines = {}};
      for (SaleKind kind : kAllSaleKinds) {
        const Money amount = amounts[static_cast<int>(kind)];
        // 5,000 and -5,000 of one kind under one key leave zero and no line; an entry that loses
        // all its lines is dropped below.
        if (!amount.isZero()) entry.lines << saleLine(date, kind, amount, naming(std::get<2>(key)));
      }
      if (!entry.lines.isEmpty()) journal_.entries << entry;
    }
  }

  JournalLine saleLine(const QDate& date, SaleKind kind, Money amount,
                       const PatientNaming& patient) {
    const SaleAccount& sale = settings_.sale(kind);
    const QString& month = monthText(date);
    const QString kindName = SaleKindName(kind);
    QString memo;
    memo.reserve(month.size() + kindName.size() + patient.memo.size());
    memo.append(month).append(kindName).append(patient.memo);
    // The taxes start as zero here; line() fills them in once the sides and the sign are settled.
    const JournalSide receivable{settings_.receivable, patient.subAccount,
                                 OutOfScopeCategory(settings_.product), Money()};
    const JournalSide sold{sale.account, sale.subAccount, sale.taxCategory, Money()};
    return line(receivable, sold, amount, std::move(memo));
  }

  void addReceipts() {
    std::map<ReceiptKey, Money> receipts;
    for (const JournalPaid& row : source_.paid) {
      const bool single = settings_.receiptsPerPayment;
      const std::int32_t patient = single ? row.patientId : 0;
      // Without receiptsPerPayment, cash payments of 3,000 and 2,000 on one day become a single
      // receipt of 5,000. With it, the payment id in the key keeps them apart.
      receipts[{row.paidOn.toJulianDay(), static_cast<int>(row.means), rank_.value(patient),
                patient, single ? row.paymentId : 0}] += row.amount;
      journal_.receipts += row.amount;
      journal_.receiptsByMeans[static_cast<int>(row.means)] += row.amount;
    }
    journal_.entries.reserve(journal_.entries.size() + qsizetype(receipts.size()));
    for (const auto& [key, amount] : receipts) {
      const auto& [day, meansCode, rank, patient, payment] = key;
      if (amount.isZero()) continue;
      const QDate date = QDate::fromJulianDay(day);
      // The code was cast from a PaymentMeans when the key was made, so it converts back to the
      // same means.
      const PaymentMeans means = *PaymentMeansFromCode(meansCode);
      const JournalAccount& landed = settings_.meansAccount(means);
      const PatientNaming named = naming(patient);
      const QString memo = receiptText(date, means) + named.memo;
      const QString outOfScope = OutOfScopeCategory(settings_.product);
      journal_.entries << JournalEntry{
          .date = date,
          .sale = false,
          .lines = {line({landed.account, landed.subAccount, outOfScope, Money()},
                         {settings_.receivable, named.subAccount, outOfScope, Money()}, amount,
                         memo)}};
    }
  }

  // The line of `amount` from `debit` to `credit`; a negative amount is
  // booked the other way round.
  // 「口座振替 12/28」, made once for each day and means.
  const QString& receiptText(const QDate& date, PaymentMeans means) {
    // Packs day and means into one number. Keys stay distinct as long as the means codes lie
    // between 0 and 15; a code of 16 would collide with code 0 of the next day.
    const qint64 key = date.toJulianDay() * 16 + static_cast<int>(means);
    auto known = receiptTexts_.constFind(key);
    if (known != receiptTexts_.cend()) return *known;
    return *receiptTexts_.insert(
        key, PaymentMeansName(means) + QStringLiteral(" %1/%2").arg(date.month()).arg(date.day()));
  }

  static JournalLine line(JournalSide debit, JournalSide credit, Money amount, QString memo) {
    // Checked on the summed amount, so fractions that add up to whole yen pass. The throw ends the
    // whole build, and the memo tells the user which sum is meant.
    if (!amount.isWholeYen())
      throw InputError(QStringLiteral("「%1」の金額 %2円に1円未満の端数があります。仕訳は円単位で書き出します。")
                           .arg(memo.trimmed(), amount.toPlainText()));
    // The sides are swapped before the tax is worked out, so TaxWithin sees a positive amount. A
    // sale of -1,100 in a 10% category becomes a debit of the sales account with tax 100 and a
    // credit of the receivable, amount 1,100.
    if (amount < Money()) {
      std::swap(debit, credit);
      amount = -amount;
    }
    debit.tax = TaxWithin(debit.taxCategory, amount);
    credit.tax = TaxWithin(credit.taxCategory, amount);
    return {std::move(debit), std::move(credit), amount, std::move(memo)};
  }

  const JournalSource& source_;
  const JournalSettings& settings_;
  Journal journal_;
  QHash<std::int32_t, int> rank_;  // 1 for the lowest code; 0 for none
  QHash<std::int32_t, PatientNaming> namings_;
  QHash<QDate, QString> monthTexts_;
  QHash<qint64, QString> receiptTexts_;
};

}  // namespace

QString JournalPeriodText(const JournalPeriod& period) {
  // Compared by month start, so two different days of one month still give a single month's text.
  if (MonthStart(period.first) == MonthStart(period.last)) return EraMonthText(period.first);
  return EraMonthText(period.first) + QStringLiteral("～") + EraMonthText(period.last);
}

JournalSource ReadJournalSource(Db& db, const JournalPeriod& period,
                                const JournalSettings& settings) {
  JournalSource source;
  // Any day of a month is accepted from the caller; the stored period holds month starts, which
  // the journal then carries on.
  source.period = {MonthStart(period.first), MonthStart(period.last)};
  readBilledRows(db, source);
  readPaidRows(db, source);
  // With both settings off the builder looks up patient 0 alone, so reading the patients would be
  // wasted.
  if (settings.salesPerPatient || settings.receiptsPerPayment) readPatientNames(db, source);
  return source;
}

Journal BuildJournal(const JournalSource& source, const JournalSettings& settings) {
  return JournalBuilder(source, settings).build();
}

Money TaxWithin(const QString& category, Money amount) {
  // The percent sign is looked for in its ASCII and its full-width form, since a category may be
  // written with either.
  if (!category.contains(QStringLiteral("10%")) && !category.contains(QStringLiteral("10％")))
    return Money();
  const std::int64_t yen = amount.units() / Money::kScale;
  // Multiplying before dividing keeps the precision in integers: 1,000 yen gives 10,000 / 110 =
  // 90, whereas 10 / 110 on its own would be 0.
  return Money::fromYen(yen * 10 / 110);
}
