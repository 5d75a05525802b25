// 入金日 on the balance list: the day typed there is the payment's date in
// the ledger, on the month's receipt and on the yearly statement, which
// counts a payment by that day, not by the day it was typed.

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "core/billing_month.h"
#include "document/statements_document.h"
#include "document/yearly_receipt_page.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "pdf_reader.h"
#include "screens/balance_list/balance_list_window.h"
#include "statements_fixture.h"

namespace {

// Only spaces and tabs are joined, so one blank in an expected text matches however many the page
// layout left. Line breaks and the form feeds between pages stay, so a match with blanks in it
// cannot run over from one line to the next.
QString PaidOnSqueezed(const QString& text) {
  QString squeezed = text;
  squeezed.replace(QRegularExpression("[ \\t]+"), " ");
  return squeezed;
}

// openList() has to come first in a test: typeDay() and typePayment() work on the window it leaves
// in window_.
class PaymentDateTest : public StatementsTest {
 protected:
  void SetUp() override {
    // The base empties PROVIDER, so M1 can only be added after it.
    StatementsTest::SetUp();
    exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('M1', 'あおば訪問看護')");
    addPatient({.id = 1, .familyName = "青木", .firstName = QString("一郎"), .familyKana = "あおき"});
  }

  void openList(const QDate& month) {
    window_ = std::make_unique<BalanceListWindow>();
    window_->hideZeroRowsBox()->click();  // zero rows too
    window_->monthField()->setText(EraMonthText(month));
    window_->searchButton()->click();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  // Types into 入金日 and leaves it, as a person does.
  void typeDay(const QString& text) {
    // The day is checked when the field loses the focus, so the text is selected, replaced by the
    // commit, and the focus then moved to another field. Without selectAll() the commit would be
    // inserted into the date already there.
    QLineEdit* field = window_->paymentDateField();
    field->setFocus();
    field->selectAll();
    // Japanese text comes as an input method's commit, as from a person's IME.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(field, &commit);
    window_->patientCodeFilter()->setFocus();
  }

  // Types the amount into the patient's 入金額 and commits it.
  void typePayment(const QString& amount) {
    ListGrid& grid = *window_->list();
    // colFromId() and setActiveCell() count from 1, the model from 0; the payment goes into the
    // list's first row.
    const QModelIndex index = grid.model()->index(0, grid.colFromId("paid") - 1);
    grid.setFocus();
    grid.setActiveCell(index.column() + 1, 1);
    // The first key opens the cell's editor and is its first character; the rest can only go to
    // the editor once it exists. So "4200" is typed as "4" to the grid and "200" to the editor,
    // and `amount` must not be empty.
    QTest::keyClick(&grid, amount[0].toLatin1());
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(index));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, amount.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor goes away when the entry is finished, so a test reads the ledger only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(index) == nullptr; }));
  }

  // One text per payment in id order: billing month, payment date, amount, as in "2026/12/01
  // 2026/12/28 3000".
  QStringList storedPayments() {
    QStringList stored;
    for (const QStringList& row :
         rows("SELECT claim_date, nyukin_date, kingaku FROM nyukin ORDER BY nyukin_id"))
      stored << row.join(' ');
    return stored;
  }

  QString receiptOf(const QDate& month) {
    StatementRequest req = request(StatementKind::Receipt);
    req.month = month;
    // The tests here work from the current date, so the fixture's fixed month and issue date are
    // both replaced.
    req.issueDate = QDate::currentDate();
    const StatementSelection selection = ReadAndSelectStatements(*db_, req);
    EXPECT_TRUE(selection.problem.isEmpty()) << selection.problem.toStdString();
    const QString target = dir_.filePath("receipt.pdf");
    EXPECT_TRUE(document::WritePdf(target, "t", StatementsDocument(selection.statements, office(), req, {})).ok());
    return PaidOnSqueezed(pdf_reader::PageTexts(target).join('\f'));
  }

  QString yearlyOf(int year) {
    const YearlyReceiptRun run =
        ReadYearlyReceipts(*db_, {.year = year, .issueDate = QDate::currentDate()});
    // A year without receipts gives an empty text before any PDF is written, which a test can
    // compare with directly.
    if (run.receipts.isEmpty()) return {};
    const QString target = dir_.filePath("yearly.pdf");
    EXPECT_TRUE(document::WritePdf(target, "t",
                                   YearlyReceiptsDocument(run.receipts, office(), QDate::currentDate()))
                    .ok());
    return PaidOnSqueezed(pdf_reader::PageTexts(target).join('\f'));
  }

  std::unique_ptr<BalanceListWindow> window_;
  QTemporaryDir dir_;
};

}  // namespace

TEST_F(PaymentDateTest, TheDayTypedIsTheStoredDateTheReceiptsAndTheYearsLine) {
  const QDate today = QDate::currentDate();
  const QDate month = MonthStart(today);
  // On the 1st or 2nd of a month this day lies in the month before, while the payment still
  // belongs to the billing month of the list. The two dates are therefore built separately in the
  // expected row.
  const QDate twoDaysBack = today.addDays(-2);
  exec(QString("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,"
               "provider_id,kingaku,remarks) VALUES (1,1,'%1','%2',1,'M1',4200,'')")
           .arg(month.toString("yyyy/MM/dd"), AddMonths(month, -1).toString("yyyy/MM/dd")));
  openList(month);
  EXPECT_EQ(window_->paymentDateField()->text(), EraDateText(today)) << "today when it opens";

  // Typed without leading zeros; on leaving, the field rewrites the day in its era form.
  typeDay(twoDaysBack.toString("yyyy/M/d"));
  EXPECT_EQ(window_->paymentDateField()->text(), EraDateText(twoDaysBack));
  typePayment("4200");

  EXPECT_EQ(storedPayments(), QStringList{month.toString("yyyy/MM/dd") + " " +
                                          twoDaysBack.toString("yyyy/MM/dd") + " 4200"});
  EXPECT_TRUE(platform_.messages.isEmpty());
  const QString receipt = receiptOf(month);
  EXPECT_TRUE(receipt.contains(EraDateText(twoDaysBack) + " 4,200円")) << receipt.toStdString();
  // Today's date beside the amount would mean that the day of typing was used instead of the day
  // typed.
  EXPECT_FALSE(receipt.contains(EraDateText(today) + " 4,200円")) << receipt.toStdString();
  // The year is taken from the payment day, not from today: on 1 January two days back is 30
  // December of the year before.
  const QString yearly = yearlyOf(twoDaysBack.year());
  EXPECT_TRUE(yearly.contains(EraDateText(twoDaysBack) + " 4,200円")) << yearly.toStdString();
}

// Paid on 28 December, typed in January: the payment belongs to the year it
// was received in.
TEST_F(PaymentDateTest, APaymentOfDecemberTypedInJanuaryCountsInDecembersYear) {
  // Last year's December is over whenever the test runs, so the 28th is never refused as a day
  // after today.
  const int year = QDate::currentDate().year() - 1;
  const QDate december(year, 12, 1);
  exec(QString("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,"
               "provider_id,kingaku,remarks) VALUES (1,1,'%1/12/01','%1/11/01',1,'M1',3000,'')")
           .arg(year));
  openList(december);
  typeDay(QString("%1年12月28日").arg(year));
  typePayment("3000");

  EXPECT_EQ(storedPayments(), QStringList{QString("%1/12/01 %1/12/28 3000").arg(year)});
  const QString paidYear = yearlyOf(year);
  EXPECT_TRUE(paidYear.contains(EraDateText(QDate(year, 12, 28)) + " 3,000円"))
      << paidYear.toStdString();
  EXPECT_TRUE(paidYear.contains("合計 3,000円")) << paidYear.toStdString();
  EXPECT_EQ(yearlyOf(year + 1), QString()) << "nothing paid in the year it was typed";
}

// A day after today, a month without a day or no date at all is refused on
// leaving the field, which keeps the text; a payment typed meanwhile is not
// stored, and the message names its amount.
TEST_F(PaymentDateTest, ADayThatCannotBeTheDateIsRefusedAndNoPaymentIsStored) {
  const QDate month = MonthStart(QDate::currentDate());
  const QDate tomorrow = QDate::currentDate().addDays(1);
  // `said` is only the beginning of the message, which may go on after it.
  struct RefusedDay {
    QString typed;
    QString said;
  };
  const QList<RefusedDay> cases = {
      {tomorrow.toString("yyyy/MM/dd"), "入金日に今日より後の日は入力できません（" + EraDateText(tomorrow) + "）。"},
      {EraMonthText(month), "入金日を日付で入力してください"},
      {"あした", "入金日を日付で入力してください"},
  };
  // The patient has no bill here, so the row to type into relies on openList() asking for zero
  // rows. One window serves all the cases, each starting from the text refused before it.
  openList(month);
  for (const RefusedDay& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    platform_.messages.clear();
    typeDay(c.typed);
    EXPECT_EQ(window_->paymentDateField()->text(), c.typed);
    ASSERT_EQ(platform_.messages.size(), 1);
    EXPECT_TRUE(platform_.messages[0].text.startsWith(c.said)) << platform_.messages[0].text.toStdString();

    // Cleared again so that the count below is of the payment's own message, not the one for the
    // day.
    platform_.messages.clear();
    typePayment("1500");
    EXPECT_EQ(storedPayments(), QStringList());
    EXPECT_EQ(GetCellTextByID(*window_->list(), "paid", 1), "");
    ASSERT_EQ(platform_.messages.size(), 1);
    EXPECT_TRUE(platform_.messages[0].text.contains("入金額 1500 (利用者コード")) << platform_.messages[0].text.toStdString();
  }
  // A valid day after the refused ones, typed without a year, lets the same payment through: a
  // refusal does not block the window for good.
  typeDay(QDate::currentDate().toString("M/d"));
  typePayment("1500");
  EXPECT_EQ(storedPayments().size(), 1);
}
