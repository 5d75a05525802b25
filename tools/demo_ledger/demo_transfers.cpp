/*
 * Builds a bank statement file in memory from the ledger, so that the demo has transfers to match.
 * DemoTransferFile picks the patients with a bill and no active debit account, turns each into a
 * line, and adds some cash and outgoing lines. The lines then become fixed-width records in the
 * order header, data, trailer, end. Nothing is drawn at random: the position in the sorted patient
 * list decides day and payer, so the same ledger and dates give the same bytes.
 */
#include "demo_transfers.h"

#include <QList>
#include <QSet>
#include <algorithm>

#include "core/bank_kana.h"
#include "core/money.h"
#include "db/database.h"
#include "ledger/accounts/patient_account.h"
#include "ledger/transfers/transfer_match.h"

namespace {

QByteArray blankRecord() { return QByteArray(200, ' '); }

// Positions count from 1 and include both ends, as in put(r, 2, 9, "3", true), which writes
// 00000003. Text longer than its field is cut to the width, so a record keeps its 200 bytes and
// later fields stay in place.
void put(QByteArray& record, int from, int to, const QByteArray& text, bool number = false) {
  const int width = to - from + 1;
  record.replace(from - 1, width,
                 number ? text.rightJustified(width, '0', true) : text.leftJustified(width, ' ', true));
}

// 令和 from 1 May 2019, 平成 before.
QByteArray eraDate(const QDate& day) {
  // 10 December 2026 gives 2026 - 2018 = 8 and so 081210.
  const int year = day.year() - (day >= QDate(2019, 5, 1) ? 2018 : 1988);
  return QByteArray::number(year).rightJustified(2, '0') +
         day.toString("MMdd").toLatin1();
}

QByteArray header(const QDate& from, const QDate& to) {
  QByteArray r = blankRecord();
  put(r, 1, 4, "1030");
  put(r, 5, 10, eraDate(to));
  put(r, 11, 16, eraDate(from));
  put(r, 17, 22, eraDate(to));
  put(r, 23, 26, "0009");
  put(r, 27, 41, BankKanaBytes("ﾐﾂｲｽﾐﾄﾓ"));
  put(r, 42, 44, "218");
  put(r, 45, 59, BankKanaBytes("ｱｵﾊﾞﾄﾞｵﾘ"));
  put(r, 60, 63, "0001");
  put(r, 64, 73, "0001234567");
  put(r, 74, 113, BankKanaBytes("ｲ)ﾎﾛﾈｱｶｲ"));
  return r;
}

struct DemoLine {
  QDate day;
  char inOut = '1';
  QByteArray dealing = "11";
  Money amount;
  QString payer;
};

QByteArray dataRecord(int number, const DemoLine& line) {
  QByteArray r = blankRecord();
  put(r, 1, 1, "2");
  put(r, 2, 9, QByteArray::number(number), true);
  put(r, 10, 15, eraDate(line.day));
  put(r, 16, 21, eraDate(line.day));
  put(r, 22, 22, QByteArray(1, line.inOut));
  put(r, 23, 24, line.dealing);
  put(r, 25, 36, line.amount.toPlainText().toLatin1(), true);
  put(r, 37, 48, "0", true);
  const QString payer = line.payer;
  // The bank writes only its own characters.
  try {
    // The name is cut after the conversion, so that the limit counts the characters really
    // written. If the conversion throws, nothing has been put yet and the handler fills the field
    // with a fixed name.
    put(r, 82, 129, BankKanaBytes(ToBankKana(payer).left(kPayerNameLength)));
  } catch (const BankKanaError&) {
    put(r, 82, 129, BankKanaBytes("ﾌﾒｲ"));
  }
  return r;
}

// The totals are summed from the same lines that become data records, so counts and amounts agree
// with them. Any direction other than '1' counts as outgoing.
QByteArray trailer(const QList<DemoLine>& lines) {
  int in = 0, out = 0;
  Money inTotal, outTotal;
  for (const DemoLine& l : lines) {
    if (l.inOut == '1') {
      ++in;
      inTotal += l.amount;
    } else {
      ++out;
      outTotal += l.amount;
    }
  }
  QByteArray r = blankRecord();
  put(r, 1, 1, "8");
  put(r, 2, 7, QByteArray::number(in), true);
  put(r, 8, 20, inTotal.toPlainText().toLatin1(), true);
  put(r, 21, 26, QByteArray::number(out), true);
  put(r, 27, 39, outTotal.toPlainText().toLatin1(), true);
  put(r, 40, 40, "0");
  put(r, 41, 54, "0", true);
  put(r, 55, 61, QByteArray::number(lines.size()), true);
  return r;
}

// A family member: the patient's family name and another given name.
QString familyMember(const QString& payer) {
  // ﾔﾏﾀﾞ ﾀﾛｳ becomes ﾔﾏﾀﾞ ｹﾝｼﾞ; a name without a blank is kept whole.
  const qsizetype blank = payer.indexOf(' ');
  return (blank > 0 ? payer.left(blank) : payer) + " ｹﾝｼﾞ";
}

}  // namespace

QByteArray DemoTransferFile(Db& db, const QDate& month, const QDate& today) {
  QSet<std::int32_t> debiting;
  for (const PatientAccount& account : ReadAccounts(db))
    if (!account.stopped) debiting.insert(account.patientId);
  // The last day of the month, or today if that is earlier; `month` must be a first day.
  const QDate to = std::min(month.addMonths(1).addDays(-1), today);
  const TransferLedger ledger = TransferLedger::Read(db, month, TransferAccount{}, month, to);
  QList<TransferPatientState> payers;
  for (const TransferPatientState& p : ledger.patients())
    if (!debiting.contains(p.patientId) && Money() < p.monthBill) payers << p;
  // The index below decides day and payer, so the order has to be fixed.
  std::sort(payers.begin(), payers.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
  QList<DemoLine> lines;
  const int days = std::max<qint64>(1, month.daysTo(to) + 1);
  for (int i = 0; i < payers.size(); ++i) {
    const TransferPatientState& p = payers[i];
    // Steps of seven days that wrap at the end of the period: in 31 days the sixth payer (i = 5)
    // gets 35 % 31 = 4, the 5th. The lines are therefore not in date order.
    const QDate day = month.addDays((i * 7) % days);
    lines << DemoLine{day, '1', "11", p.monthBill, i % 6 == 5 ? familyMember(p.kana) : p.kana};
    if (i % 10 == 4) lines << DemoLine{day, '1', "10", Money::fromYen(30000), ""};
    if (i % 10 == 8) lines << DemoLine{day, '2', "14", Money::fromYen(4400), "ﾃﾞﾝｷﾀﾞｲ"};
  }
  QList<QByteArray> records{header(month, to)};
  for (int i = 0; i < lines.size(); ++i) records << dataRecord(i + 1, lines[i]);
  QByteArray end = blankRecord();
  put(end, 1, 1, "9");
  records << trailer(lines) << end;
  // join puts CR LF only between records, so the last one gets its own.
  return records.join("\r\n") + "\r\n";
}
