/*
 * Loads, checks and stores the office's debit settings, and works out debit dates from them.
 * Reading is lenient and keeps a default where a stored number is unusable; writing is strict, as
 * WriteDebitSettings runs its own copy through NormalizeDebitSettings, which throws before
 * anything is stored. Codes left empty can still be stored, so DebitSettingsProblem has to be
 * asked before a request is made. The date functions work from the settings they are given and
 * take no database handle.
 */
#include "ledger/debit_request/debit_settings.h"

#include <QRegularExpression>

#include "core/bank_holidays.h"
#include "core/bank_kana.h"
#include "ledger/settings/shared_settings.h"

namespace {

const QString kSection = QStringLiteral("debit");

// Trims the typed text and brings it to `width` digits. A padded field may be shorter and gets
// zeros on the left, so "12" at width 4 becomes "0012"; an unpadded one must have exactly `width`
// digits. Too many digits are refused in both cases, not cut.
QString settingDigits(const QString& field, const QString& typed, int width, bool padded) {
  const QString text = typed.trimmed();
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  // Empty passes unpadded; rightJustified would turn it into all zeros, and DebitSettingsProblem
  // could no longer tell that nothing was entered.
  if (text.isEmpty()) return text;
  if (!digits.match(text).hasMatch())
    throw InputError(field + ": 半角数字で入力してください（" + text + "）。");
  if (text.size() > width || (!padded && text.size() != width))
    throw InputError(field + QString(": %1桁の数字です（%2）。").arg(width).arg(text));
  return text.rightJustified(width, '0');
}

}  // namespace

DebitSettings ReadDebitSettings(Db& db) {
  const QHash<QString, QString> stored = ReadSharedSettings(db, kSection);
  DebitSettings s;
  s.consignorCode = stored.value("ConsignorCode");
  s.consignorName = stored.value("ConsignorName");
  s.bankCode = stored.value("Bank");
  s.branchCode = stored.value("Branch");
  s.accountType = stored.value("AccountType", "1");
  s.accountNumber = stored.value("AccountNumber");
  bool ok = false;
  const int day = stored.value("DebitDay").toInt(&ok);
  // A missing, non-numeric or out-of-range day leaves the struct's default of 27 in place.
  if (ok && day >= 1 && day <= 31) s.debitDay = day;
  s.amount = stored.value("Amount") == "Bill" ? DebitAmountBasis::Bill : DebitAmountBasis::Balance;
  s.crlf = stored.value("LineEnds") != "None";
  s.bankNames = stored.value("BankNames") == "Yes";
  const int leadDays = stored.value("LeadDays").toInt(&ok);
  if (ok && leadDays >= 0 && leadDays <= kLargestLeadDays) s.leadDays = leadDays;
  return s;
}

// Works on `s` in place, field by field, so a throw leaves the earlier fields converted and the
// later ones as typed.
void NormalizeDebitSettings(DebitSettings& s) {
  s.consignorCode = settingDigits("委託者コード", s.consignorCode, 10, false);
  s.consignorName = ToBankText(kConsignorNameField, s.consignorName);
  s.bankCode = settingDigits("取引銀行コード", s.bankCode, 4, true);
  s.branchCode = settingDigits("取引支店コード", s.branchCode, 3, true);
  if (s.accountType != "1" && s.accountType != "2" && s.accountType != "9")
    throw InputError("預金種目: 1（普通）、2（当座）、9（その他）のどれかです。");
  s.accountNumber = settingDigits("口座番号", s.accountNumber, 7, true);
  if (s.debitDay < 1 || s.debitDay > 31) throw InputError("引落日: 1から31の日です。");
  if (s.leadDays < 0 || s.leadDays > kLargestLeadDays)
    throw InputError(QString("提出期限: 0から%1営業日です。").arg(kLargestLeadDays));
}

void WriteDebitSettings(Db& db, DebitSettings s) {
  NormalizeDebitSettings(s);
  WriteSharedSettings(db, kSection,
                      {{"ConsignorCode", s.consignorCode},
                       {"ConsignorName", s.consignorName},
                       {"Bank", s.bankCode},
                       {"Branch", s.branchCode},
                       {"AccountType", s.accountType},
                       {"AccountNumber", s.accountNumber},
                       {"DebitDay", QString::number(s.debitDay)},
                       {"Amount", s.amount == DebitAmountBasis::Bill ? "Bill" : "Balance"},
                       {"LineEnds", s.crlf ? "CRLF" : "None"},
                       {"BankNames", s.bankNames ? "Yes" : "No"},
                       {"LeadDays", QString::number(s.leadDays)}});
}

QString DebitSettingsProblem(const DebitSettings& s) {
  static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
  if (s.consignorCode.isEmpty())
    return "委託者コードが設定されていません。口座振替の設定で入力してください。";
  if (!tenDigits.match(s.consignorCode).hasMatch())
    return "委託者コードは10桁の数字です（" + s.consignorCode + "）。";
  if (s.consignorName.isEmpty())
    return "委託者名が設定されていません。口座振替の設定で入力してください。";
  if (const QString refusal = BankTextRefusal(kConsignorNameField, s.consignorName); !refusal.isEmpty())
    return refusal + "口座振替の設定で直してください。";
  if (s.bankCode.size() != 4 || s.branchCode.size() != 3 || s.accountNumber.size() != 7)
    return "委託者の口座（取引銀行・支店・口座番号）が設定されていません。";
  return {};
}

// With debitDay 31 and a February of 28 days, min gives 28 and addDays(27) lands on the 28th. The
// move to a business day comes after this limit, so the result can fall in the following month.
QDate DebitDateOfMonth(const QDate& billingMonth, const DebitSettings& settings) {
  const QDate first(billingMonth.year(), billingMonth.month(), 1);
  return NextBankBusinessDay(first.addDays(std::min(settings.debitDay, first.daysInMonth()) - 1));
}

DebitDateCheck CheckDebitDate(const QDate& debitDate, const DebitSettings& settings,
                              const QDate& today) {
  DebitDateCheck check;
  check.latestDelivery = BankBusinessDaysBefore(debitDate, settings.leadDays);
  const QString date = debitDate.toString("yyyy/MM/dd");
  // Past has to be tested first: a debit date gone by has a latest delivery day gone by too, and
  // would otherwise be reported as merely late. A debit date of today with a lead of 5 days is
  // Late, not Past.
  if (debitDate < today) {
    check.timing = DebitDateTiming::Past;
    check.text = QString("引落日 %1 は過ぎています（今日は %2）。").arg(date, today.toString("yyyy/MM/dd"));
  } else if (check.latestDelivery < today) {
    check.timing = DebitDateTiming::Late;
    check.text = QString("引落日 %1 まで日がありません。依頼データは引落日の%2営業日前、%3 までに"
                         "銀行に届いている必要があります。")
                     .arg(date)
                     .arg(settings.leadDays)
                     .arg(check.latestDelivery.toString("yyyy/MM/dd"));
  }
  return check;
}
