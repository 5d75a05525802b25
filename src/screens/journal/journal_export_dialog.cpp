/*
 * Previews the journal entries of a span of billing months and writes them to an import file for
 * the chosen accounting product. ShowEntries is the centre: it reads the period, prepares the
 * journal, fills the list, compares the totals with the monthly summary and looks up earlier
 * exports. It keeps the result in prepared_, and WriteShownEntries writes exactly that, so a file
 * can be written only after a successful preparation. A change of product or accepted settings
 * runs ShowEntries again, while edited month fields count only after 表示 or another such run.
 */
#include "screens/journal/journal_export_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/billing_month.h"
#include "db/database.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "ledger/arrears/monthly_summary.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/journal/journal_settings_dialog.h"

namespace {

// The columns stand in the order of JournalColumn, by which showRecord addresses the cells; a
// column added here needs its enum value at the same place.
QList<ColumnSpec> journalColumns() {
  return {TextColumn("entry", "伝票", 5),          TextColumn("date", "日付", 10),
          TextColumn("debit", "借方勘定科目", 12),  TextColumn("debitSub", "借方補助科目", 14),
          TextColumn("debitTax", "借方税区分", 10), TextColumn("credit", "貸方勘定科目", 12),
          TextColumn("creditSub", "貸方補助科目", 14), TextColumn("creditTax", "貸方税区分", 12),
          MoneyColumn("amount", "金額"),           TextColumn("memo", "摘要", 40)};
}

// 「一致」, or how far the entries are off the summary.
QString tieText(Money entries, Money summary) {
  if (entries == summary) return QStringLiteral("一致");
  // The sign tells the direction: entries of 10,000 against a summary of 9,500 give 500, and
  // entries that fall short give a negative difference.
  return QStringLiteral("差額 %1").arg(YenText(entries - summary));
}

}  // namespace

// Flattens the entries into one row per line. Rows of one entry share its number, counted from 1:
// an entry of two lines followed by one of a single line gives rows numbered 1, 1, 2.
void JournalListModel::setJournal(const Journal& journal) {
  std::vector<JournalListRow> rows;
  int number = 0;
  for (const JournalEntry& entry : journal.entries) {
    ++number;
    for (const JournalLine& line : entry.lines) rows.push_back({number, entry.date, line});
  }
  setRecords(std::move(rows));
}

void JournalListModel::showRecord(int row) {
  const JournalListRow& r = record(row);
  show(row, JournalColumn::Entry, QString::number(r.entryNumber));
  show(row, JournalColumn::Date, r.date.toString("yyyy/MM/dd"));
  show(row, JournalColumn::DebitAccount, r.line.debit.account);
  show(row, JournalColumn::DebitSubAccount, r.line.debit.subAccount);
  show(row, JournalColumn::DebitTax, r.line.debit.taxCategory);
  show(row, JournalColumn::CreditAccount, r.line.credit.account);
  show(row, JournalColumn::CreditSubAccount, r.line.credit.subAccount);
  show(row, JournalColumn::CreditTax, r.line.credit.taxCategory);
  show(row, JournalColumn::Amount, r.line.amount.toPlainText());
  show(row, JournalColumn::Memo, r.line.memo);
}

// Only prepares the fields; the entries are loaded by ShowJournalExport.
JournalExportDialog::JournalExportDialog(const QDate& month, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("仕訳の書出し"));
  createControls();
  firstMonthField_->setText(EraMonthText(month));
  lastMonthField_->setText(EraMonthText(month));
  saveDialog_.filter = QStringLiteral("CSV ファイル (*.csv)|*.csv");
  saveDialog_.defaultExt = "csv";
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    // Without the blocker, selecting the stored product would emit currentIndexChanged and run
    // ShowEntries before the dialog is asked to show anything.
    const QSignalBlocker quiet(productBox_);
    // The enum value serves as the box index, so kAllJournalProducts must list the products in the
    // order of their values.
    productBox_->setCurrentIndex(static_cast<int>(ReadJournalSettings(*db).product));
  } catch (const LedgerError&) {
    // ShowEntries reads the settings again and says what is wrong.
  }
}

// Loads before exec, so a failure message comes up before the dialog itself, which then opens
// without a journal to write.
int JournalExportDialog::ShowJournalExport() {
  ShowEntries();
  return exec();
}

void JournalExportDialog::createControls() {
  firstMonthField_ = new QLineEdit(this);
  firstMonthField_->setAccessibleName(QStringLiteral("開始月"));
  lastMonthField_ = new QLineEdit(this);
  lastMonthField_->setAccessibleName(QStringLiteral("終了月"));
  productBox_ = new QComboBox(this);
  for (JournalProduct product : kAllJournalProducts) productBox_->addItem(JournalProductName(product));
  productBox_->setAccessibleName(QStringLiteral("会計ソフト"));
  productBox_->view()->setAccessibleName(QStringLiteral("会計ソフト"));
  showButton_ = new QPushButton(QStringLiteral("表示(&V)"), this);
  settingsButton_ = new QPushButton(QStringLiteral("設定(&E)..."), this);
  writeButton_ = new QPushButton(QStringLiteral("書出し(&W)..."), this);
  closeButton_ = new QPushButton(QStringLiteral("閉じる(&C)"), this);
  // Buttons in a dialog are auto-default unless told otherwise, and Enter in a month field would
  // then press one of them.
  for (QPushButton* button : {showButton_, settingsButton_, writeButton_, closeButton_})
    button->setAutoDefault(false);
  writeButton_->setEnabled(false);

  auto* fields = new QHBoxLayout;
  auto addLabelled = [&](const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption, this);
    // The buddy makes the caption's Alt shortcut move the focus to its field.
    label->setBuddy(field);
    fields->addWidget(label);
    fields->addWidget(field);
  };
  addLabelled(QStringLiteral("開始月(&F)"), firstMonthField_);
  addLabelled(QStringLiteral("終了月(&T)"), lastMonthField_);
  addLabelled(QStringLiteral("会計ソフト(&S)"), productBox_);
  fields->addWidget(showButton_);
  fields->addStretch();
  fields->addWidget(settingsButton_);
  fields->addWidget(writeButton_);
  fields->addWidget(closeButton_);

  list_ = new ListGrid(this);
  model_ = new JournalListModel;
  list_->setListModel(model_);
  list_->setColumns(journalColumns());
  list_->setAccessibleName(QStringLiteral("仕訳"));
  totalsLabel_ = new QLabel(this);
  totalsLabel_->setWordWrap(true);
  earlierLabel_ = new QLabel(this);
  earlierLabel_->setWordWrap(true);
  QPalette warning = earlierLabel_->palette();
  warning.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
  earlierLabel_->setPalette(warning);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(list_, 1);
  layout->addWidget(totalsLabel_);
  layout->addWidget(earlierLabel_);
  resize(1100, 640);

  connect(showButton_, &QPushButton::clicked, this, &JournalExportDialog::ShowEntries);
  connect(writeButton_, &QPushButton::clicked, this, &JournalExportDialog::WriteShownEntries);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(settingsButton_, &QPushButton::clicked, this, [this] {
    JournalSettingsDialog settings(this);
    // The settings influence the entries, so accepted changes call for a new preparation; the
    // product box keeps its selection.
    if (settings.exec() == QDialog::Accepted) ShowEntries();
  });
  // Connected after the box has been filled, because adding the first item already changes the
  // current index and would start ShowEntries on unfinished controls.
  connect(productBox_, &QComboBox::currentIndexChanged, this, &JournalExportDialog::ShowEntries);
}

// Returns the first days of both months, the last month included, or nothing after telling the
// user. Comparing month starts lets 20 December and 5 December of one year pass as the same month.
// Accepted fields are rewritten in the era form, so the user sees how the input was understood.
std::optional<JournalPeriod> JournalExportDialog::periodOfFields() {
  const std::optional<QDate> first = ParseDateText(firstMonthField_->text());
  const std::optional<QDate> last = ParseDateText(lastMonthField_->text());
  if (!first || !last || MonthStart(*last) < MonthStart(*first)) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                QStringLiteral("開始月と終了月を、令和8年12月 のように開始月から順に入力してください。"), this);
    return std::nullopt;
  }
  firstMonthField_->setText(EraMonthText(*first));
  lastMonthField_->setText(EraMonthText(*last));
  return JournalPeriod{MonthStart(*first), MonthStart(*last)};
}

void JournalExportDialog::ShowEntries() {
  // The old result is dropped before the period is checked. A refused period therefore leaves an
  // empty list and a disabled 書出し instead of entries that no longer match the fields.
  prepared_.reset();
  earlier_.clear();
  model_->setJournal({});
  totalsLabel_->clear();
  earlierLabel_->clear();
  writeButton_->setEnabled(false);
  const std::optional<JournalPeriod> period = periodOfFields();
  if (!period) return;
  try {
    BusyCursor busy;
    std::unique_ptr<Db> db = OpenWorkDatabase();
    prepared_ = PrepareJournal(*db, *period, kAllJournalProducts[productBox_->currentIndex()]);
    earlier_ = EarlierJournalExports(*db, *period);
    {
      // The inner block ends the redraw pause as soon as the rows are in, before the totals are
      // read.
      RedrawOff redrawOff(*list_);
      model_->setJournal(prepared_->journal);
    }
    showTotals(*db);
  } catch (const LedgerError& error) {
    // showTotals may fail after the journal was prepared; dropping it makes WriteShownEntries
    // refuse, in step with the button that is still disabled.
    prepared_.reset();
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                QStringLiteral("仕訳を作成できませんでした。\n") + FailureReason(error), this);
    return;
  }
  QStringList earlierTexts;
  for (const LoggedJournalExport& logged : earlier_) earlierTexts << EarlierJournalExportText(logged);
  earlierLabel_->setText(earlierTexts.join("\n"));
  writeButton_->setEnabled(true);
}

// The entries' totals beside the 月次集計's of the same months.
void JournalExportDialog::showTotals(Db& db) {
  // Needs prepared_ to be set; ShowEntries calls this right after filling it.
  const Journal& journal = prepared_->journal;
  // Counts both end months: November 2026 to February 2027 is 1 * 12 + 2 - 11 + 1 = 4.
  // ReadMonthlySummary takes the last month and this count.
  const int months = (journal.period.last.year() - journal.period.first.year()) * 12 +
                     journal.period.last.month() - journal.period.first.month() + 1;
  Money billed, paid;
  for (const MonthFigures& m : ReadMonthlySummary(db, journal.period.last, months)) {
    billed += m.billedTotal;
    paid += m.paid;
  }
  // The number of entries, not of list rows, fills %1 by itself; the six texts then fill %2 to %7
  // in one call, in the order of the placeholders.
  totalsLabel_->setText(
      QStringLiteral("%1件の仕訳: 売上 %2（月次集計の請求額 %3: %4）、入金 %5（月次集計の入金額 %6: %7）")
          .arg(journal.entries.size())
          .arg(YenText(journal.salesTotal()), YenText(billed), tieText(journal.salesTotal(), billed),
               YenText(journal.receipts), YenText(paid), tieText(journal.receipts, paid)));
}

// Gives false when nothing is prepared, when the user declines the repeat warning or the file
// dialog, and when writing fails; only the last shows an error.
bool JournalExportDialog::WriteShownEntries() {
  if (!prepared_) return false;
  if (!earlier_.isEmpty()) {
    QStringList texts;
    for (const LoggedJournalExport& logged : earlier_) texts << EarlierJournalExportText(logged);
    const MsgAnswer answer = ShowMessage(
        MsgIcon::Warning, MsgButtons::YesNo,
        texts.join("\n") + "\n" + kJournalTwiceWarning + "\nそれでも書き出しますか？", this);
    if (answer != MsgAnswer::Yes) return false;
  }
  if (!saveDialog_.showSave(this)) return false;
  try {
    BusyCursor busy;
    // The prepared journal is written as it stands, without reading the month fields again.
    // BusyCursor ends with the try block, before either message below appears.
    const LoggedJournalExport logged = WriteJournalExport(saveDialog_.fileName, *prepared_);
    // Remembered at once, so writing a second time from the same open dialog also asks first.
    earlier_ << logged;
    earlierLabel_->setText(earlierLabel_->text().isEmpty()
                               ? EarlierJournalExportText(logged)
                               : earlierLabel_->text() + "\n" + EarlierJournalExportText(logged));
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("仕訳を書き出せませんでした。\n") + FailureReason(error), this);
    return false;
  }
  ShowMessage(MsgIcon::Information, MsgButtons::Ok,
              QStringLiteral("%1件の仕訳を書き出しました。\n%2")
                  .arg(prepared_->journal.entries.size())
                  .arg(saveDialog_.fileName),
              this);
  return true;
}
