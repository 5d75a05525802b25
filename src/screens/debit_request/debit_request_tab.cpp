/*
 * Shows the debit request for a billing month and debit date and writes it to a file for the bank.
 * The two fields drive everything: ShowMonth fills them from a month and the debit settings,
 * RefreshRequest reads them back, builds the request and hands it to showRequest, which fills both
 * tables and the totals. WriteRequestFile reads the fields again, checks them, asks the user
 * through confirmRequest, writes on a worker thread and shows the request that was written.
 * Database access here opens a connection for the one operation and shares none between methods.
 */
#include "screens/debit_request/debit_request_tab.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/bank_holidays.h"
#include "core/billing_month.h"
#include "db/database.h"
#include "ledger/accounts/zengin_table.h"
#include "ledger/debit_request/debit_request_log.h"
#include "ledger/debit_request/debit_settings.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/accounts/account_info_dialog.h"
#include "screens/common/background_work.h"
#include "screens/common/patient_text.h"
#include "screens/debit_request/debit_settings_dialog.h"

namespace {

// Starts with no rows and takes its column count from the headers, so a caller adds a column by
// adding a header and filling the matching index in showRequest.
QTableWidget* requestTable(const QStringList& headers, const QString& name, QWidget* parent) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  // With cell navigation off, Tab leaves the table for the next control instead of stepping
  // through its cells.
  table->setTabKeyNavigation(false);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setAccessibleName(name);
  return table;
}

// The table owns the item and deletes the one it replaces, so filling the same cell again on a
// refresh is fine.
void setRequestCell(QTableWidget* table, int row, int column, const QString& text,
                    bool right = false) {
  auto* item = new QTableWidgetItem(text);
  if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  table->setItem(row, column, item);
}

}  // namespace

DebitRequestTab::DebitRequestTab(QWidget* parent) : QWidget(parent) {
  auto* monthLabel = new QLabel(QStringLiteral("請求年月(&M)"), this);
  monthField_ = new QLineEdit(this);
  monthField_->setMaximumWidth(120);
  monthLabel->setBuddy(monthField_);
  auto* dateLabel = new QLabel(QStringLiteral("引落日(&D)"), this);
  debitDateField_ = new QLineEdit(this);
  debitDateField_->setMaximumWidth(110);
  dateLabel->setBuddy(debitDateField_);
  showButton_ = new QPushButton(QStringLiteral("表示(&V)"), this);
  settingsButton_ = new QPushButton(QStringLiteral("設定(&E)..."), this);
  writeButton_ = new QPushButton(QStringLiteral("作成(&W)"), this);
  // Inside a dialog an auto-default button would be pressed by Enter in a field.
  for (QPushButton* b : {showButton_, settingsButton_, writeButton_}) b->setAutoDefault(false);
  auto* top = new QHBoxLayout;
  top->addWidget(monthLabel);
  top->addWidget(monthField_);
  top->addWidget(dateLabel);
  top->addWidget(debitDateField_);
  top->addWidget(showButton_);
  top->addStretch();
  top->addWidget(settingsButton_);
  top->addWidget(writeButton_);

  totalsLabel_ = new QLabel(this);
  rowsTable_ = requestTable({"利用者コード", "利用者名", "引落金額", "金融機関", "支店", "種目", "口座番号",
                           "預金者名", "顧客番号", "新規"},
                          QStringLiteral("依頼する利用者"), this);
  auto* leftOutLabel = new QLabel(QStringLiteral("対象外の利用者(&L)"), this);
  leftOutTable_ = requestTable({"利用者コード", "利用者名", "金額", "理由"},
                             QStringLiteral("対象外の利用者"), this);
  leftOutLabel->setBuddy(leftOutTable_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(totalsLabel_);
  layout->addWidget(rowsTable_, 3);
  layout->addWidget(leftOutLabel);
  layout->addWidget(leftOutTable_, 1);

  QWidget* order[] = {monthField_, debitDateField_, showButton_, settingsButton_, writeButton_, rowsTable_,
                      leftOutTable_};
  // Links each control to the one before it, hence the start at 1.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(showButton_, &QPushButton::clicked, this, [this] {
    // An access key presses the button without moving the focus; taking the focus here ends the
    // edit in a field before its text is read.
    showButton_->setFocus(Qt::ShortcutFocusReason);
    RefreshRequest();
  });
  connect(settingsButton_, &QPushButton::clicked, this, [this] {
    DebitSettingsDialog settings(this);
    // Changed settings can move the debit date, so ShowMonth works it out again and replaces a
    // date typed by hand. If the month cannot be read, nothing is refreshed.
    if (settings.exec() == QDialog::Accepted) {
      if (const std::optional<QDate> month = fieldMonth()) ShowMonth(*month);
    }
  });
  connect(writeButton_, &QPushButton::clicked, this, [this] {
    writeButton_->setFocus(Qt::ShortcutFocusReason);
    WriteRequestFile();
  });
  // Enter on a debited row opens the patient's 口座情報.
  connect(rowsTable_, &QTableWidget::cellActivated, this, [this](int row, int) {
    // showRequest stores the patient id under UserRole in column 0, so the first cell of every row
    // must exist. The request is built again only when ShowAccountInfo returns true.
    bool isId = false;
    const std::int32_t id = rowsTable_->item(row, 0)->data(Qt::UserRole).toInt(&isId);
    if (isId && ShowAccountInfo(this, id)) RefreshRequest();
  });
}

// Any day in the field is brought to the first of its month, so 2024-05-17 gives 2024-05-01; text
// that cannot be parsed gives nullopt.
std::optional<QDate> DebitRequestTab::fieldMonth() const {
  const std::optional<QDate> date = ParseDateText(monthField_->text());
  if (!date) return std::nullopt;
  return QDate(date->year(), date->month(), 1);
}

std::optional<QDate> DebitRequestTab::fieldDebitDate() const {
  return ParseDateText(debitDateField_->text());
}

// Sets both fields before RefreshRequest reads them. When the settings cannot be read it returns
// early, since a refresh would pair the new month with the date still in the field.
void DebitRequestTab::ShowMonth(const QDate& month) {
  monthField_->setText(EraMonthText(month));
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    debitDateField_->setText(DebitDateOfMonth(month, ReadDebitSettings(*db)).toString("yyyy/MM/dd"));
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("口座振替の設定を読み込めませんでした。\n") + FailureReason(error), this);
    return;
  }
  RefreshRequest();
}

// Both fields must parse before anything is read. If neither does, only the month is reported.
void DebitRequestTab::RefreshRequest() {
  const std::optional<QDate> month = fieldMonth();
  const std::optional<QDate> date = fieldDebitDate();
  if (!month || !date) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                !month ? "請求年月を正しく入力してください" : "引落日を正しく入力してください", this);
    return;
  }
  // Writes the parsed values back, so the fields show in one format the month and date the request
  // is built for.
  monthField_->setText(EraMonthText(*month));
  debitDateField_->setText(date->toString("yyyy/MM/dd"));
  BusyCursor busy;
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    // showRequest runs only after the build has returned, so a LedgerError leaves the tables and
    // totals as they were.
    showRequest(BuildDebitRequest(*db, *month, *date, ReadDebitSettings(*db).amount));
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("依頼データを読み込めませんでした。\n") + FailureReason(error), this);
  }
}

// Serves both a refresh and a finished write. Setting the row count first drops surplus rows from
// an earlier request, and the loops then replace every remaining cell.
void DebitRequestTab::showRequest(const DebitRequest& request) {
  rowsTable_->setRowCount(static_cast<int>(request.rows.size()));
  for (int i = 0; i < request.rows.size(); ++i) {
    const DebitRequestRow& r = request.rows[i];
    setRequestCell(rowsTable_, i, 0, r.patientCode);
    rowsTable_->item(i, 0)->setData(Qt::UserRole, r.patientId);
    setRequestCell(rowsTable_, i, 1, PatientFullName(r.familyName, r.firstName));
    setRequestCell(rowsTable_, i, 2, YenText(r.amount), true);
    // A code with no known bank name still shows: 9998 would appear as the code followed by a
    // space. The branch cell works the same way.
    setRequestCell(rowsTable_, i, 3,
                   r.account.bankCode + " " + ZenginBankName(r.account.bankCode).value_or(QString()));
    setRequestCell(rowsTable_, i, 4,
                   r.account.branchCode + " " +
                       ZenginBranchName(r.account.bankCode, r.account.branchCode).value_or(QString()));
    setRequestCell(rowsTable_, i, 5, AccountTypeText(r.account.accountType));
    setRequestCell(rowsTable_, i, 6, r.account.accountNumber);
    setRequestCell(rowsTable_, i, 7, r.account.holderName);
    setRequestCell(rowsTable_, i, 8, r.customerNumber);
    setRequestCell(rowsTable_, i, 9, QString(r.newCode));
  }
  leftOutTable_->setRowCount(static_cast<int>(request.leftOut.size()));
  for (int i = 0; i < request.leftOut.size(); ++i) {
    const DebitLeftOut& out = request.leftOut[i];
    setRequestCell(leftOutTable_, i, 0, out.patientCode);
    setRequestCell(leftOutTable_, i, 1, PatientFullName(out.familyName, out.firstName));
    // Someone can be left out without an amount; the cell is then empty.
    setRequestCell(leftOutTable_, i, 2, out.amount ? YenText(*out.amount) : QString(), true);
    setRequestCell(leftOutTable_, i, 3, out.reasonText);
  }
  rowsTable_->resizeColumnsToContents();
  leftOutTable_->resizeColumnsToContents();
  totalsLabel_->setText(QStringLiteral("依頼 %1件 合計 %2　／　対象外 %3名")
                          .arg(request.rows.size())
                          .arg(YenText(request.total))
                          .arg(request.leftOut.size()));
}

// Returns true only once the file is written. Bad input, a bank holiday, a refusal, a cancelled
// file dialog and a failed write all return false. The checks run before the file dialog, so the
// user picks a path only for a request that may go ahead.
bool DebitRequestTab::WriteRequestFile() {
  const std::optional<QDate> month = fieldMonth();
  const std::optional<QDate> date = fieldDebitDate();
  if (!month || !date) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                !month ? "請求年月を正しく入力してください" : "引落日を正しく入力してください", this);
    return false;
  }
  // The next business day is only suggested; the field keeps its date until the user changes it.
  if (IsBankHoliday(*date)) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                QStringLiteral("引落日 %1 は銀行の休業日です。翌営業日は %2 です。")
                    .arg(date->toString("yyyy/MM/dd"), NextBankBusinessDay(*date).toString("yyyy/MM/dd")),
                this);
    return false;
  }
  DebitRequestPrecheck precheck;
  try {
    // The connection closes at the end of this block, so none is held open while the questions and
    // the file dialog wait for the user.
    std::unique_ptr<Db> db = OpenWorkDatabase();
    precheck = PrecheckDebitRequest(*db, *month, *date, QDate::currentDate());
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("口座振替の設定を読み込めませんでした。\n") + FailureReason(error), this);
    return false;
  }
  if (!confirmRequest(precheck)) return false;
  // Until a file has been written the proposal is a bare name; later it is the last file's folder
  // with a name for the new date. For 2024-05-27 after D:/bank/irai_20240426.txt it is
  // D:/bank/irai_20240527.txt.
  const QString initial = lastFile_.isEmpty()
                              ? QStringLiteral("irai_%1.txt").arg(date->toString("yyyyMMdd"))
                              : QFileInfo(lastFile_).absolutePath() + "/" +
                                    QStringLiteral("irai_%1.txt").arg(date->toString("yyyyMMdd"));
  const std::optional<QString> path = platform().saveFileDialog(
      this, "テキストファイル (*.txt)|*.txt|すべてのファイル (*)|*", "txt", initial);
  if (!path) return false;
  WrittenDebitRequest written;
  try {
    // The write opens its own connection on the worker thread.
    const QDate billingMonth = *month;
    const QDate debitDate = *date;
    const QString file = *path;
    // Names the earlier request the user has just agreed to repeat in confirmRequest, or nullopt
    // when the precheck found none.
    const std::optional<std::int32_t> againAfter =
        precheck.earlier ? std::optional(precheck.earlier->requestId) : std::nullopt;
    // The lambda captures locals by reference and the result is read right after, so this relies
    // on RunInBackground returning only when the work has ended.
    RunInBackground(this, QStringLiteral("依頼データ作成"), [&](Progress&) {
      written = WriteDebitRequest(file, billingMonth, debitDate, againAfter);
    });
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("依頼データを作成できませんでした。何も書き出していません。\n") +
                    FailureReason(error),
                this);
    return false;
  }
  // Set only after a successful write, so a failed attempt does not change the folder proposed
  // next time.
  lastFile_ = *path;
  // Shows what the write returned, which can differ from the tables' last refresh if the fields or
  // the ledger have changed since.
  showRequest(written.request);
  ShowMessage(MsgIcon::Information, MsgButtons::Ok,
              QStringLiteral("依頼データを作成しました（%1件 %2、対象外 %3名）。\nファイル: %4")
                  .arg(written.request.rows.size())
                  .arg(YenText(written.request.total))
                  .arg(written.request.leftOut.size())
                  .arg(*path),
              this);
  return true;
}

// Settings problems and past dates stop the write outright and come before the questions. A late
// date and an earlier request are asked about separately, so the user may have to agree twice.
bool DebitRequestTab::confirmRequest(const DebitRequestPrecheck& precheck) {
  if (!precheck.settingsProblem.isEmpty()) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, precheck.settingsProblem, this);
    return false;
  }
  if (precheck.timing.timing == DebitDateTiming::Past) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                precheck.timing.text + QStringLiteral("\n依頼データは作成していません。"), this);
    return false;
  }
  // The message box sits behind the timing test and opens only for a late date; any answer but Ok
  // stops here.
  if (precheck.timing.timing == DebitDateTiming::Late &&
      ShowMessage(MsgIcon::Warning, MsgButtons::OkCancel,
                  precheck.timing.text + QStringLiteral("\nこのまま作成しますか？"), this) != MsgAnswer::Ok)
    return false;
  // With no earlier request this is true without asking; otherwise only Yes lets the write go on.
  return !precheck.earlier ||
         ShowMessage(MsgIcon::Question, MsgButtons::YesNo,
                     EarlierDebitRequestText(*precheck.earlier) +
                         QStringLiteral("\nもう一度作成すると、利用者から二重に引き落とされます。"
                                        "もう一度作成しますか？"),
                     this) == MsgAnswer::Yes;
}
