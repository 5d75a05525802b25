// Receipt numbers and the log of statement runs, issued from 請求書発行 as the
// office issues them and read back from the PDF: a number per receipt that
// is never given twice, the same number with 再発行 on a reprint and with 訂正
// when the payments changed, and nothing kept of a run whose pages never
// came out.

#include <QDir>
#include <QMap>
#include <QRadioButton>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <pwd.h>
#include <unistd.h>

#include "ledger/history/change_history.h"
#include "ledger/statements/receipt_numbers.h"
#include "pdf_reader.h"
#include "screens/statements/statements_dialog.h"
#include "statements_fixture.h"

namespace {

const QStringList kFamilies = {"青木", "上田", "江藤", "大野"};

// The receipt number each patient's page shows, by family name; a page
// without one is left out.
QMap<QString, qint64> NumbersByPatient(const QStringList& pages) {
  static const QRegularExpression number("No\\. (\\d{6,})");
  QMap<QString, qint64> numbers;
  for (const QString& page : pages)
    for (const QString& family : kFamilies)
      if (page.contains(family + " "))
        if (const QRegularExpressionMatch m = number.match(page); m.hasMatch())
          numbers.insert(family, m.captured(1).toLongLong());
  return numbers;
}

QString PageOf(const QStringList& pages, const QString& family) {
  for (const QString& page : pages)
    if (page.contains(family + " ")) return page;
  return QString();
}

// The pages' texts with each run of blanks made one.
QStringList Squeezed(const QStringList& pages) {
  QStringList squeezed;
  for (QString page : pages) squeezed << page.replace(QRegularExpression("[ \\t]+"), " ");
  return squeezed;
}

int Count(Db& db, const QString& table) {
  QSqlQuery q = db.query("SELECT COUNT(*) FROM " + table);
  q.next();
  return q.value(0).toInt();
}

}  // namespace

class ReceiptNumberTest : public StatementsTest {
 protected:
  void SetUp() override {
    StatementsTest::SetUp();
    fillMonth();
    SaveOfficeInfo(*scratch_->open(), office());
  }

  // November's statements of `kind` (nothing: the yearly statement of 2026)
  // for `patients`, issued from the screen as a PDF file; its pages' texts,
  // none when no file came out.
  QStringList issuePdf(std::optional<StatementKind> kind,
                       const QList<std::int32_t>& patients = {1, 2, 3, 4, 5},
                       const QString& file = QString()) {
    lastFile_ = file.isEmpty() ? out_.filePath(QString("run%1.pdf").arg(++runs_)) : file;
    platform_.saveAnswers = {lastFile_};
    openScreen(kind, patients)->pdfButton()->click();
    return Squeezed(pdf_reader::PageTexts(lastFile_));
  }

  // The same through the print preview, printed or not; what it showed.
  QStringList issuePrint(std::optional<StatementKind> kind, bool printed,
                         const QList<std::int32_t>& patients = {1, 2, 3, 4, 5}) {
    platform_.previewPdf = out_.filePath(QString("preview%1.pdf").arg(++runs_));
    platform_.printAnswer = printed;
    openScreen(kind, patients)->printButton()->click();
    return Squeezed(pdf_reader::PageTexts(platform_.previewPdf));
  }

  std::unique_ptr<StatementsDialog> openScreen(std::optional<StatementKind> kind,
                                               const QList<std::int32_t>& patients) {
    platform_.messages.clear();
    auto screen = std::make_unique<StatementsDialog>(
        QDate(2026, 11, 1), ListedPatients{.shown = patients}, false);
    screen->show();
    if (kind) screen->kindOption(*kind)->setChecked(true);
    else screen->yearlyOption()->setChecked(true);
    return screen;
  }

  // November as fillMonth() makes it, no receipt issued.
  void resetMonth() {
    for (const char* table : {"nyukin", "seikyu", "zandaka", "PATIENT", "HOSEIKYU_RECEIPT"})
      exec(QString("DELETE FROM ") + table);
    fillMonth();
  }

  QTemporaryDir out_;
  QString lastFile_;
  int runs_ = 0;
};

TEST_F(ReceiptNumberTest, AReprintShowsTheSameNumberAndSaysReissued) {
  const std::optional<StatementKind> yearly;
  struct Case {
    const char* what;
    std::optional<StatementKind> first, again;
    QStringList receipted;  // the patients whose pages carry a receipt
  };
  const QList<Case> cases = {
      {"a statement printed again", StatementKind::Both, StatementKind::Both,
       {"青木", "上田", "江藤"}},
      // The statement's receipt and the receipt alone are one receipt.
      {"the receipt alone after the statement", StatementKind::Both, StatementKind::Receipt,
       {"青木", "上田", "江藤"}},
      {"the statement after the receipt alone", StatementKind::Receipt, StatementKind::Both,
       {"青木", "上田", "江藤"}},
      {"the yearly statement", yearly, yearly, {"青木", "上田", "江藤"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetMonth();
    const QStringList first = issuePdf(c.first);
    const QMap<QString, qint64> numbers = NumbersByPatient(first);
    EXPECT_EQ(QSet<QString>(numbers.keyBegin(), numbers.keyEnd()),
              QSet<QString>(c.receipted.begin(), c.receipted.end()))
        << first.join("\n").toStdString();
    EXPECT_EQ(QSet<qint64>(numbers.begin(), numbers.end()).size(), numbers.size());
    EXPECT_FALSE(first.join("").contains("再発行"));
    EXPECT_FALSE(first.join("").contains("訂正"));

    const QStringList again = issuePdf(c.again);
    EXPECT_EQ(NumbersByPatient(again), numbers);
    for (const QString& family : c.receipted) {
      const QString page = PageOf(again, family);
      EXPECT_TRUE(page.contains(QString("再発行 No. %1").arg(numbers[family], 6, 10, QChar('0'))))
          << page.toStdString();
      EXPECT_FALSE(page.contains("訂正")) << page.toStdString();
    }
  }
  // 大野 paid nothing: his statement's receipt part carries no number, and
  // invoices none at all.
  EXPECT_FALSE(NumbersByPatient(issuePdf(StatementKind::Both)).contains("大野"));
  EXPECT_TRUE(NumbersByPatient(issuePdf(StatementKind::Invoice)).isEmpty());
}

TEST_F(ReceiptNumberTest, ChangedPaymentsAreReissuedAsACorrectionThatTheHistoryNames) {
  const std::optional<StatementKind> yearly;
  struct Case {
    const char* what;
    std::optional<StatementKind> kind;
    const char* change;
    const char* before;  // the note's totals
    const char* after;
  };
  const QList<Case> cases = {
      {"a changed amount", StatementKind::Receipt,
       "UPDATE NYUKIN SET KINGAKU=2000 WHERE NYUKIN_ID=1", "3,000円", "2,000円"},
      {"a changed date", StatementKind::Both,
       "UPDATE NYUKIN SET NYUKIN_DATE='2026/11/28' WHERE NYUKIN_ID=1", "3,000円", "3,000円"},
      {"a payment added", StatementKind::Receipt,
       "INSERT INTO NYUKIN (NYUKIN_ID, PATIENT_ID, CLAIM_DATE, NYUKIN_DATE, KINGAKU, REMARKS)"
       " VALUES (10, 1, '2026/11/01', '2026/11/29', 500, '')",
       "3,000円", "3,500円"},
      {"the yearly statement", yearly, "UPDATE NYUKIN SET KINGAKU=2000 WHERE NYUKIN_ID=1",
       "3,000円", "2,000円"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetMonth();
    const qint64 number = NumbersByPatient(issuePdf(c.kind, {1})).value("青木");
    ASSERT_GT(number, 0);
    exec(c.change);

    const QStringList corrected = issuePdf(c.kind, {1});
    const QString numberText = QString("No. %1").arg(number, 6, 10, QChar('0'));
    ASSERT_EQ(corrected.size(), 1);
    EXPECT_TRUE(corrected[0].contains("訂正 " + numberText)) << corrected[0].toStdString();
    EXPECT_FALSE(corrected[0].contains("再発行")) << corrected[0].toStdString();
    const QList<ChangeEntry> history = ReadChanges(*db_, {.patientIds = {1}});
    ASSERT_FALSE(history.isEmpty());
    const ChangeEntry& entry = history.last();
    EXPECT_EQ(entry.operation, "領収書訂正");
    EXPECT_EQ(entry.detail, QString("領収書番号 %1").arg(number));
    EXPECT_EQ(entry.table, "RECEIPT");
    EXPECT_EQ(entry.kind, QChar('P'));
    const QString receipt = c.kind ? QString("領収書 (令和8年11月分)") : QString("年間領収書 (2026年)");
    EXPECT_EQ(entry.note, QString("%1 No.%2 訂正: 入金 %3 → %4")
                              .arg(receipt)
                              .arg(number)
                              .arg(c.before, c.after));
    EXPECT_EQ(entry.billingMonth, c.kind ? QDate(2026, 11, 1) : QDate());

    // The correction is what was issued now: printed again, a reissue.
    const QStringList again = issuePdf(c.kind, {1});
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(again[0].contains("再発行 " + numberText)) << again[0].toStdString();
    EXPECT_FALSE(again[0].contains("訂正"));
    EXPECT_EQ(ReadChanges(*db_, {.patientIds = {1}}).size(), history.size());
  }
}

TEST_F(ReceiptNumberTest, NumbersAreNeverGivenTwiceAcrossRunsPatientsAndKinds) {
  QList<qint64> seen;
  for (const std::optional<StatementKind>& kind :
       {std::optional(StatementKind::Both), std::optional<StatementKind>()})
    for (qint64 number : NumbersByPatient(issuePdf(kind))) seen << number;
  ASSERT_EQ(seen.size(), 6);  // 青木, 上田, 江藤: November's receipt and 2026's

  // 大野 pays: his first receipt, shown in a preview that is closed without
  // printing, is not kept; the number it showed is never given again.
  pay(20, 5, "2026/11/30", "1000");
  const qint64 shown = NumbersByPatient(issuePrint(StatementKind::Receipt, false, {5})).value("大野");
  ASSERT_GT(shown, 0);
  seen << shown;
  const QStringList issued = issuePdf(StatementKind::Receipt, {5});
  const qint64 number = NumbersByPatient(issued).value("大野");
  EXPECT_GT(number, shown);
  EXPECT_FALSE(issued.join("").contains("再発行"));
  seen << number;
  EXPECT_EQ(QSet<qint64>(seen.begin(), seen.end()).size(), seen.size());
}

TEST_F(ReceiptNumberTest, ARunWhosePagesDidNotComeOutLeavesNoNumbersAndNoLog) {
  struct Case {
    const char* what;
    std::function<QStringList()> run;
  };
  const QList<Case> cases = {
      {"a preview closed without printing",
       [&] { return issuePrint(StatementKind::Both, false); }},
      {"a PDF into a folder that is not there",
       [&] { return issuePdf(StatementKind::Both, {1, 3, 4}, out_.filePath("gone/x.pdf")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
    EXPECT_EQ(Count(*db_, "HOSEIKYU_RECEIPT"), 0);
    EXPECT_TRUE(ReadStatementRuns(*db_).isEmpty());
  }
  // Issued afterwards, the receipts are new ones.
  const QStringList pages = issuePdf(StatementKind::Both);
  EXPECT_EQ(NumbersByPatient(pages).size(), 3);
  EXPECT_FALSE(pages.join("").contains("再発行"));
}

TEST_F(ReceiptNumberTest, EachRunIsLoggedWithItsPatientsWhoAndWhere) {
  issuePdf(StatementKind::Both);
  const QString file = lastFile_;
  const QMap<QString, qint64> numbers = NumbersByPatient(pdf_reader::PageTexts(file));
  issuePrint(StatementKind::Invoice, true, {3, 4});
  const QString preview = platform_.previewPdf;
  issuePdf(std::nullopt, {4, 1});
  const QString yearly = lastFile_;

  const QList<StatementRunEntry> runs = ReadStatementRuns(*db_);
  ASSERT_EQ(runs.size(), 3);
  struct Expect {
    QDate period;
    QString kind;
    QList<std::int32_t> patients;  // those that got pages, in their order
    QList<qint64> receipts;
    QString target;
  };
  const QList<Expect> expected = {
      {QDate(2026, 11, 1), "both", {1, 3, 4, 5},
       {numbers["青木"], numbers["上田"], numbers["江藤"], 0}, file},
      {QDate(2026, 11, 1), "invoice", {3, 4}, {0, 0}, "印刷 " + preview},
      {QDate(2026, 1, 1), "yearly", {4, 1}, {-1, -1}, yearly},
  };
  // Who ran it, as the client library tells the server.
  const passwd* user = getpwuid(geteuid());
  ASSERT_NE(user, nullptr);
  const QString osUser = QString::fromLocal8Bit(user->pw_name);
  for (int i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    const StatementRunEntry& run = runs[i];
    EXPECT_EQ(run.period, expected[i].period);
    EXPECT_EQ(run.kind, expected[i].kind);
    EXPECT_EQ(run.patientIds, expected[i].patients);
    EXPECT_EQ(run.patientCount, expected[i].patients.size());
    ASSERT_EQ(run.receipts.size(), expected[i].patients.size());
    for (int p = 0; p < run.receipts.size(); ++p) {
      if (expected[i].receipts[p] >= 0)
        EXPECT_EQ(run.receipts[p].number, expected[i].receipts[p]) << p;
      else
        EXPECT_GT(run.receipts[p].number, 0) << p;
    }
    EXPECT_EQ(run.target, expected[i].target);
    EXPECT_TRUE(run.ranAt.isValid());
    EXPECT_EQ(run.osUser, osUser);
    EXPECT_EQ(run.machine, QSysInfo::machineHostName());
    if (i > 0) EXPECT_GE(run.ranAt, runs[i - 1].ranAt);
  }
  // A patient's runs.
  const QList<StatementRunEntry> ueda = ReadStatementRuns(*db_, 3);
  ASSERT_EQ(ueda.size(), 2);
  EXPECT_EQ(ueda[0].patientIds, (QList<std::int32_t>{1, 3, 4, 5}));
  EXPECT_EQ(ueda[1].kind, "invoice");
}
