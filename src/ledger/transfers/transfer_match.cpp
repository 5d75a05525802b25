#include "ledger/transfers/transfer_match.h"

#include <QSqlQuery>
#include <algorithm>

#include "core/bank_kana.h"
#include "db/database.h"
#include "ledger/balances/balance_sql.h"
#include "ledger/balances/latest_balances.h"

namespace {

// The months before the billing month whose bills count as open months: a
// transfer that covers more at once is seldom.
constexpr int kEarlierOpenMonths = 2;

// Each patient's latest balance row up to the month is one probe of the
// (patient, month) index, each earlier month's bill, the month's payments
// and its earlier transfers one more each.
QString patientsStatement() {
  QString earlierBills;
  for (int i = 1; i <= kEarlierOpenMonths; ++i)
    earlierBills += QString(", (SELECT %1 FROM ZANDAKA E WHERE E.PATIENT_ID = P.PATIENT_ID"
                            " AND E.CLAIM_DATE = DATEADD(-%2 MONTH TO CAST(? AS DATE)))")
                        .arg(ExactMoneySql("E.SEIKYU"))
                        .arg(i);
  return "SELECT P.PATIENT_ID, P.PATIENT_CODE, P.PATIENT_FAMILY_NAME, P.PATIENT_FIRST_NAME,"
         " P.PATIENT_FAMILY_KANA, P.PATIENT_FIRST_KANA, A.HOLDER_NAME,"
         " Z.CLAIM_DATE, " + BalanceAmountsSql("Z.") + ","
         " (SELECT " + ExactMoneySql("SUM(N.KINGAKU)") + " FROM NYUKIN N"
         "   WHERE N.PATIENT_ID = P.PATIENT_ID AND N.CLAIM_DATE = ?),"
         " (SELECT " + ExactMoneySql("SUM(T.AMOUNT)") + " FROM HOSEIKYU_TRANSFER T"
         "   WHERE T.BILLING_MONTH = ? AND T.PATIENT_ID = P.PATIENT_ID)" + earlierBills +
         " FROM PATIENT P"
         " LEFT JOIN HOSEIKYU_ACCOUNT A ON A.PATIENT_ID = P.PATIENT_ID"
         " LEFT JOIN ZANDAKA Z ON Z.PATIENT_ID = P.PATIENT_ID AND Z.CLAIM_DATE = " +
         LatestBalanceRowSql("Y.CLAIM_DATE", "P.PATIENT_ID", MonthBound::UpTo, "?");
}

// The open months oldest first: the debt left at the end of the month is
// what the newest bills did not get paid (payments settle the oldest first),
// so it is taken from the newest bill back.
QList<Money> openSums(Money owed, const QList<Money>& billsNewestFirst) {
  QList<Money> open;
  Money left = owed;
  for (const Money bill : billsNewestFirst) {
    if (left <= Money() || bill <= Money()) break;
    const Money part = std::min(bill, left);
    open.prepend(part);
    left -= part;
  }
  if (left > Money() && !open.isEmpty()) open.first() += left;  // older debt with the oldest
  QList<Money> sums;
  Money sum;
  for (const Money part : open) sums << (sum += part);
  return sums;
}

TransferPatientState patientFrom(const QSqlQuery& q, const QDate& month) {
  TransferPatientState p;
  p.patientId = q.value(0).toInt();
  p.code = q.value(1).toString();
  p.familyName = q.value(2).toString();
  p.firstName = q.value(3).toString();
  p.kana = PayerNameOfKana(q.value(4).toString(), q.value(5).toString());
  p.holderKana = q.value(6).toString();
  if (!q.value(7).isNull()) {
    const BalanceRow row = BalanceRowFromQuery(q, 7);
    p.owed = BalanceDueAfter(row, month);
    if (row.claimDate == month) p.monthBill = row.billed.value_or(Money());
  }
  p.paid = MoneyFromFieldOrZero(q.value(12));
  p.transferred = MoneyFromFieldOrZero(q.value(13));
  QList<Money> billsNewestFirst{p.monthBill};
  for (int i = 1; i <= kEarlierOpenMonths; ++i) billsNewestFirst << MoneyFromFieldOrZero(q.value(13 + i));
  p.openSums = openSums(p.owed, billsNewestFirst);
  return p;
}

const QString kMoreThanOwed = QStringLiteral("残高より多い");

QString joined(const QStringList& parts) {
  QStringList present;
  for (const QString& part : parts)
    if (!part.isEmpty()) present << part;
  return present.join("・");
}

QList<std::int32_t> fittingAmount(const QList<std::int32_t>& ids, const TransferLedger& ledger,
                                  Money amount) {
  QList<std::int32_t> fitting;
  for (const std::int32_t id : ids) {
    const TransferPatientState* p = ledger.find(id);
    const QString fit = p ? AmountFit(*p, amount) : QString();
    if (!fit.isEmpty() && fit != kMoreThanOwed) fitting << id;
  }
  return fitting;
}

TransferAction actionFor(const TransferProposal& proposal, const TransferLedger& ledger) {
  if (ledger.imported(proposal.transfer)) return TransferAction::AlreadyImported;
  if (!proposal.patient) return TransferAction::NoPatient;
  return proposal.patient->holdsOtherPayment() ? TransferAction::AlreadyPaid : TransferAction::Import;
}

void settle(TransferProposal& proposal, const TransferPatientState& patient,
            TransferEvidence evidence, const QString& why, const TransferLedger& ledger) {
  proposal.patient = patient;
  proposal.evidence = evidence;
  const QString fit = AmountFit(patient, proposal.transfer.amount);
  proposal.amountIsOwed = patient.owed == proposal.transfer.amount;
  proposal.reason = joined({why, fit});
  proposal.action = actionFor(proposal, ledger);
}

QList<std::int32_t> unique(QList<std::int32_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// The name fits several: the amount decides, or nobody.
void chooseAmong(TransferProposal& proposal, const QList<std::int32_t>& ids, const QString& why,
                 const TransferLedger& ledger) {
  const QList<std::int32_t> fitting = fittingAmount(ids, ledger, proposal.transfer.amount);
  if (fitting.size() == 1) {
    settle(proposal, *ledger.find(fitting.first()), TransferEvidence::NameAndAmount,
           why + QString("（%1名）と金額").arg(ids.size()), ledger);
    return;
  }
  proposal.candidates = ids;
  proposal.reason = why + QString("が%1名に該当").arg(ids.size());
  proposal.action = actionFor(proposal, ledger);
}

TransferProposal propose(const Transfer& transfer, const TransferLedger& ledger) {
  TransferProposal proposal;
  proposal.transfer = transfer;
  const QList<std::int32_t> remembered = unique(ledger.rememberedFor(PayerNameKey(transfer.payerName)));
  if (remembered.size() == 1) {
    settle(proposal, *ledger.find(remembered.first()), TransferEvidence::Remembered,
           "登録済の振込名義", ledger);
  } else if (remembered.size() > 1) {
    chooseAmong(proposal, remembered, "登録済の振込名義", ledger);
  } else if (const QList<std::int32_t> named = unique(ledger.namedBy(transfer.payerName));
             named.size() == 1) {
    settle(proposal, *ledger.find(named.first()), TransferEvidence::Name, "名義が一致", ledger);
  } else if (named.size() > 1) {
    chooseAmong(proposal, named, "名義", ledger);
  } else {
    proposal.reason = "該当なし";
    proposal.action = actionFor(proposal, ledger);
  }
  return proposal;
}

}  // namespace

QString TransferActionText(TransferAction action) {
  switch (action) {
    case TransferAction::Import: return "取込";
    case TransferAction::AlreadyPaid: return "入金済";
    case TransferAction::AlreadyImported: return "取込済";
    case TransferAction::NoPatient: return "未照合";
  }
  return {};
}

QString AmountFit(const TransferPatientState& patient, Money amount) {
  if (amount == patient.owed) return "残高と同額";
  if (amount == patient.monthBill) return "当月請求と同額";
  for (int i = 1; i < patient.openSums.size(); ++i)
    if (patient.openSums[i] == amount) return QString("古い%1か月分と同額").arg(i + 1);
  if (Money() < patient.owed && patient.owed < amount) return kMoreThanOwed;
  return {};
}

TransferLedger TransferLedger::Read(Db& db, const QDate& billingMonth,
                                    const TransferAccount& account, const QDate& from,
                                    const QDate& to) {
  TransferLedger ledger;
  ledger.month_ = billingMonth;
  QVariantList values{billingMonth, billingMonth};
  for (int i = 1; i <= kEarlierOpenMonths; ++i) values << billingMonth;
  values << billingMonth;
  QSqlQuery q = db.query(patientsStatement(), values);
  while (q.next()) ledger.addPatient(patientFrom(q, billingMonth));
  CheckQuery(q);
  QSqlQuery names = db.query("SELECT PATIENT_ID, PAYER_NAME FROM HOSEIKYU_PAYER_NAME");
  while (names.next()) ledger.remember(names.value(0).toInt(), names.value(1).toString());
  CheckQuery(names);
  QSqlQuery stored = db.query(
      "SELECT INQUIRY_NO, TRANSFER_DATE, " + ExactMoneySql("AMOUNT") + ", PAYER_NAME"
      " FROM HOSEIKYU_TRANSFER WHERE BANK_CODE = ? AND ACCOUNT_NUMBER = ?"
      " AND TRANSFER_DATE BETWEEN ? AND ?",
      {account.bankCode, AccountNumberKey(account.accountNumber), from, to});
  while (stored.next())
    ledger.addImported({0, stored.value(0).toString(), stored.value(1).toDate(),
                        MoneyFromFieldOrZero(stored.value(2)), stored.value(3).toString()});
  CheckQuery(stored);
  return ledger;
}

void TransferLedger::addPatient(const TransferPatientState& patient) {
  patients_.insert(patient.patientId, patient);
  byCode_.insert(patient.code.trimmed(), patient.patientId);
  for (const QString& name : {patient.kana, patient.holderKana}) {
    const QString key = name.isEmpty() ? QString() : PayerNameKey(name);
    if (key.isEmpty()) continue;
    QList<std::int32_t>& ids = byNameKey_[key];
    if (!ids.contains(patient.patientId)) ids << patient.patientId;
  }
}

void TransferLedger::remember(std::int32_t patientId, const QString& payerName) {
  const QString key = PayerNameKey(payerName);
  if (!key.isEmpty()) remembered_[key] << patientId;
}

// 01 numbers its transfers in 6 digits, 03 in 8: the same transfer in both
// compares without the leading zeros.
QString TransferLedger::inquiryKey(const QString& inquiryNumber) {
  return inquiryNumber.trimmed().isEmpty() ? QString() : AccountNumberKey(inquiryNumber);
}

QString TransferLedger::importedKey(const Transfer& transfer) {
  return transfer.date.toString(Qt::ISODate) + '|' + transfer.amount.toPlainText() + '|' +
         PayerNameKey(transfer.payerName);
}

void TransferLedger::addImported(const Transfer& transfer) {
  imported_[importedKey(transfer)] << inquiryKey(transfer.inquiryNumber);
}

bool TransferLedger::imported(const Transfer& transfer) const {
  const auto it = imported_.constFind(importedKey(transfer));
  if (it == imported_.cend()) return false;
  // A CSV gives no 照会番号: the same transfer from a bank file and from a CSV
  // is told by the rest.
  const QString inquiry = inquiryKey(transfer.inquiryNumber);
  return std::any_of(it->cbegin(), it->cend(), [&](const QString& stored) {
    return inquiry.isEmpty() || stored.isEmpty() || stored == inquiry;
  });
}

const TransferPatientState* TransferLedger::find(std::int32_t patientId) const {
  const auto it = patients_.constFind(patientId);
  return it == patients_.cend() ? nullptr : &it.value();
}

const TransferPatientState* TransferLedger::findByCode(const QString& code) const {
  const auto it = byCode_.constFind(code.trimmed());
  return it == byCode_.cend() ? nullptr : find(it.value());
}

QList<std::int32_t> TransferLedger::rememberedFor(const QString& payerKey) const {
  return remembered_.value(payerKey);
}

QList<std::int32_t> TransferLedger::namedBy(const QString& payerName) const {
  const QString key = PayerNameKey(payerName);
  if (key.isEmpty()) return {};
  QList<std::int32_t> ids = byNameKey_.value(key);
  // A name the bank cut at its 48 characters is the start of the patient's.
  if (ids.isEmpty() && payerName.size() >= kPayerNameLength) {
    for (auto it = byNameKey_.cbegin(); it != byNameKey_.cend(); ++it)
      if (it.key().startsWith(key)) ids << it.value();
  }
  return ids;
}

QList<TransferProposal> ProposeTransfers(const QList<Transfer>& transfers,
                                         const TransferLedger& ledger) {
  QList<TransferProposal> proposals;
  proposals.reserve(transfers.size());
  for (const Transfer& transfer : transfers) proposals << propose(transfer, ledger);
  return proposals;
}

TransferProposal AssignTransfer(const Transfer& transfer, const TransferPatientState& patient,
                                const TransferLedger& ledger) {
  TransferProposal proposal;
  proposal.transfer = transfer;
  settle(proposal, patient, TransferEvidence::Hand, "手動で指定", ledger);
  return proposal;
}
