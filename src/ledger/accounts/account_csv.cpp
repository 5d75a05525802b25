/*
 * Turns CSV files of patient accounts into PatientAccount values and back. Reading decodes the
 * bytes, splits the text into records with their line numbers, and checks each record against the
 * patient codes of the database. Lines that fail are gathered and thrown together at the end, so
 * one attempt shows them all. An import reads and stores inside one write, and a refusal is thrown
 * before the storing begins. Reading and writing share the header and the order of the eight
 * columns, so a change to one has to be made in the other.
 */
#include "ledger/accounts/account_csv.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringDecoder>

#include "db/database.h"
#include "ledger/accounts/zengin_table.h"

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Quotes only where a comma, quote or line end needs it: a"b,c becomes "a""b,c", which SplitCsv
// turns back.
QString csvField(const QString& text) {
  if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
    return text;
  QString quoted = text;
  quoted.replace('"', "\"\"");
  return '"' + quoted + '"';
}

// Each patient code of the database with its patients (a code given to two
// patients names neither for sure).
QHash<QString, QList<std::int32_t>> patientsByCode(Db& db) {
  QHash<QString, QList<std::int32_t>> byCode;
  QSqlQuery q = db.query("SELECT PATIENT_ID, PATIENT_CODE FROM PATIENT WHERE PATIENT_CODE IS NOT NULL");
  while (q.next()) byCode[q.value(1).toString().trimmed()] << q.value(0).toInt();
  // Checked after the loop because next() returns false on an error as well as at the end.
  CheckQuery(q);
  return byCode;
}

// A ゆうちょ account as its passbook gives it: bank 9900 with the 5-digit
// 記号 in 支店コード and the 番号 in 口座番号.
bool givesYuchoSymbolNumber(const PatientAccount& a) {
  // The digit count tells the two forms apart: any branch code that is not exactly five digits
  // leaves the account as given.
  static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
  return a.bankCode.trimmed() == kYuchoBankCode &&
         fiveDigits.match(a.branchCode.trimmed()).hasMatch();
}

}  // namespace

QString AccountCsvRefusal::text() const { return QString("%1行目: %2").arg(line).arg(reason); }

// The base class is initialised first, so the message is built from the list before it is moved
// into refusals_.
AccountCsvRefused::AccountCsvRefused(QList<AccountCsvRefusal> refusals)
    : InputError([&] {
        QStringList lines{QString("取り込めない行が%1行あります。何も登録していません。")
                              .arg(refusals.size())};
        for (const AccountCsvRefusal& r : refusals) lines << r.text();
        return lines.join('\n');
      }()),
      refusals_(std::move(refusals)) {}

QString DecodeAccountCsv(const QByteArray& bytes) {
  if (bytes.startsWith(kUtf8Bom)) {
    // Stateless makes a character cut short at the end of the file count as an error instead of
    // being held back for more input. With a byte order mark there is no second try as CP932.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes.mid(kUtf8Bom.size()));
    if (utf8.hasError()) throw InputError("UTF-8 として読めない文字があります。");
    return text;
  }
  {
    // UTF-8 is tried first because it is strict: Japanese text in CP932 rarely passes as UTF-8,
    // whereas CP932 would accept many UTF-8 bytes as wrong characters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
  }
  QStringDecoder cp932("windows-31j");
  if (!cp932.isValid()) cp932 = QStringDecoder("Shift_JIS");
  const QString text = cp932.decode(bytes);
  // A replacement character refuses the text even when the decoder reports no error.
  if (cp932.hasError() || text.contains(QChar::ReplacementCharacter))
    throw InputError("文字コードが UTF-8 でも CP932 (Shift_JIS) でもありません。");
  return text;
}

QList<QStringList> SplitCsv(const QString& text, QList<int>* lineNumbers) {
  QList<QStringList> records;
  QStringList fields;
  QString field;
  bool quoted = false, fieldStarted = false, recordStarted = false;
  int line = 1, recordLine = 1;
  const auto endRecord = [&] {
    // A line with nothing on it gives no record, though it is counted. A lone comma does start
    // one, with two empty fields.
    if (recordStarted) {
      fields << field;
      records << fields;
      if (lineNumbers) *lineNumbers << recordLine;
    }
    fields.clear();
    field.clear();
    fieldStarted = recordStarted = false;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!recordStarted) recordLine = line;
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    // A quote opens a quoted field only at the field's start; later in an unquoted field it is
    // kept as an ordinary character.
    if (c == '"' && !fieldStarted) {
      quoted = fieldStarted = recordStarted = true;
    } else if (c == ',') {
      fields << field;
      field.clear();
      fieldStarted = false;
      recordStarted = true;
    } else if (c == '\r' || c == '\n') {
      // CR LF is taken as one line end, so the line number rises once.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRecord();
      ++line;
    } else {
      field += c;
      fieldStarted = recordStarted = true;
    }
  }
  // Takes in a last line that has no line end; after a final line end it adds nothing.
  endRecord();
  return records;
}

QList<PatientAccount> ReadAccountCsv(Db& db, const QByteArray& bytes, QStringList* warnings) {
  const QString text = DecodeAccountCsv(bytes);
  QList<int> lines;
  const QList<QStringList> records = SplitCsv(text, &lines);
  // Compared after splitting, so a header whose fields are quoted is accepted too.
  if (records.isEmpty() || records.first().join(',').trimmed() != kAccountCsvHeader)
    throw InputError("1行目が見出しの行ではありません。見出しは次のとおりです:\n" + kAccountCsvHeader);
  const QHash<QString, QList<std::int32_t>> byCode = patientsByCode(db);
  QList<PatientAccount> accounts;
  QList<AccountCsvRefusal> refusals;
  QHash<std::int32_t, int> lineOfPatient;
  // A table that could not be read is said once, not for every line.
  const QString tableProblem = ZenginTableProblem();
  if (warnings && !tableProblem.isEmpty()) *warnings << tableProblem;
  for (qsizetype r = 1; r < records.size(); ++r) {
    const QStringList& f = records[r];
    const int line = lines[r];
    if (f.size() == 1 && f.first().trimmed().isEmpty()) continue;  // an empty line
    if (f.size() != 8) {
      refusals << AccountCsvRefusal{line, QString("項目が%1個あります（8個のはずです）。").arg(f.size())};
      continue;
    }
    const QString code = f[0].trimmed();
    const QList<std::int32_t> patients = byCode.value(code);
    if (code.isEmpty()) {
      refusals << AccountCsvRefusal{line, "利用者コード: 入力がありません。"};
      continue;
    }
    if (patients.isEmpty()) {
      refusals << AccountCsvRefusal{line, "利用者コード: 該当する利用者がいません（" + code + "）。"};
      continue;
    }
    if (patients.size() > 1) {
      refusals << AccountCsvRefusal{
          line, QString("利用者コード: %1名の利用者が同じコードです（%2）。").arg(patients.size()).arg(code)};
      continue;
    }
    // 0 means the patient has not come up yet, as real line numbers start at 1.
    if (const int earlier = lineOfPatient.value(patients.first()); earlier > 0) {
      refusals << AccountCsvRefusal{
          line, QString("利用者コード: %1行目と同じ利用者です（%2）。").arg(earlier).arg(code)};
      continue;
    }
    // Noted before the account itself is checked, so a second line for this patient is refused
    // even if this one fails below.
    lineOfPatient.insert(patients.first(), line);
    PatientAccount a;
    a.patientId = patients.first();
    a.patientCode = code;
    a.bankCode = f[1];
    a.branchCode = f[2];
    a.accountType = f[3];
    a.accountNumber = f[4];
    a.holderName = f[5];
    a.customerNumber = f[6].trimmed();
    const QString stop = f[7].trimmed();
    a.stopped = !stop.isEmpty() && stop != "0";
    a.stopReason = stop == "1" ? QString() : stop;
    try {
      // Converted before NormalizeAccount, which then sees the account in its stored form. An
      // InputError from either refuses this line alone and the loop goes on.
      if (givesYuchoSymbolNumber(a))
        SetYuchoAccount(a, a.branchCode, a.accountNumber, "支店コード（ゆうちょ銀行の記号）",
                        "口座番号（ゆうちょ銀行の番号）");
      NormalizeAccount(a);
    } catch (const InputError& error) {
      refusals << AccountCsvRefusal{line, error.message()};
      continue;
    }
    if (warnings && tableProblem.isEmpty())
      if (const QString warning = UnknownBankCodeWarning(a.bankCode, a.branchCode); !warning.isEmpty())
        *warnings << QString("%1行目: %2").arg(line).arg(warning);
    accounts << a;
  }
  // One refused line discards the accounts already read.
  if (!refusals.isEmpty()) throw AccountCsvRefused(refusals);
  return accounts;
}

AccountCsvImport ImportAccountCsv(const QByteArray& bytes) {
  AccountCsvImport result;
  RunWrite([&](Db& db) {
    // Read again on each run: the patients are those of the moment of the
    // write.
    result.warnings.clear();
    // A refusal leaves by exception here, before StoreAccounts is reached.
    const QList<PatientAccount> accounts = ReadAccountCsv(db, bytes, &result.warnings);
    StoreAccounts(db, accounts);
    result.accounts = static_cast<int>(accounts.size());
  });
  return result;
}

QByteArray WriteAccountCsv(const QList<PatientAccount>& accounts) {
  QString text = kAccountCsvHeader + "\r\n";
  for (const PatientAccount& a : accounts) {
    // Mirrors the reading side: empty for an account not stopped, 1 for one stopped without a
    // reason, otherwise the reason itself.
    const QString stop = !a.stopped ? QString() : a.stopReason.isEmpty() ? QString("1") : a.stopReason;
    text += QStringList{csvField(a.patientCode), a.bankCode, a.branchCode, a.accountType,
                        a.accountNumber, csvField(a.holderName), csvField(a.customerNumber),
                        csvField(stop)}
                .join(',') +
            "\r\n";
  }
  return kUtf8Bom + text.toUtf8();
}
