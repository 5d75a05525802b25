// The window of the arrears list and monthly summary: its controls, their
// layout and the commands.

#include "screens/arrears/arrears_window.h"

#include <QChartView>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>

#include "db/database.h"
#include "grid/excel_export.h"
#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/common/layout_units.h"
#include "screens/common/list_screen.h"
#include "screens/common/month_field.h"
#include "screens/common/up_down_arrows.h"
#include "screens/journal/journal_export_dialog.h"
#include "screens/ledger_card/ledger_card_window.h"

namespace {

// Positions and sizes are in layout units of 1/1440 inch from the top left
// corner of the window's inner area.
constexpr int kTabsLeft = 60;
constexpr int kTabsTop = 2280;

const QString kTitle = "未収金一覧・月次集計";

}  // namespace

ArrearsWindow::ArrearsWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(kTitle);
  setModal(true);
  UseScreenFont(this);
  createControls();
  setupListColumns();
  setTabOrderAndNames();
  CenterInnerArea(this, kListWindowWidth, kListWindowHeight);
  monthField()->setText(EraMonthText(QDate::currentDate()));
}

ArrearsWindow::~ArrearsWindow() = default;

void ArrearsWindow::createControls() {
  auto makeButton = [&](const QString& caption, int left, int width) {
    auto* button = new QPushButton(caption, this);
    button->setAutoDefault(false);  // Enter belongs to the fields and the list
    PlaceInUnits(button, left, kWindowMargin, width, 615);
    return button;
  };
  auto makeLabel = [&](const QString& caption, int left, int top, int width) {
    auto* label = new QLabel(caption, this);
    PlaceInUnits(label, left, top, width, 255);
    return label;
  };
  auto makeField = [&](QLabel*& label, QLineEdit*& field, const QString& caption, int top,
                       int width) {
    label = makeLabel(caption, 120, top + 60, 1215);
    field = new QLineEdit(this);
    PlaceInUnits(field, 1320, top, width, 315);
    label->setBuddy(field);
  };

  closeButton_ = makeButton("戻る(&R)", kWindowMargin, 1215);
  // The job buttons get their left edges from the window's width on resize.
  printButton_ = makeButton("印刷(&P)", 0, kJobButtonWidth);
  exportButton_ = makeButton("Excel保存(&X)", 0, kJobButtonWidth);
  searchButton_ = makeButton("検索(&F)", 0, kJobButtonWidth);
  journalButton_ = makeButton("書出し(&J)…", 0, kJobButtonWidth);

  makeField(monthLabel_, monthField_, "請求年月", 720, 1515);
  monthArrows_ = new UpDownArrows(this);
  PlaceInUnits(monthArrows_, 2580, 720, 240, 315);
  monthArrows_->raise();
  monthArrows_->setAccessibleName("請求年月の増減");
  makeField(patientCodeLabel_, patientCodeFilter_, "利用者コード", 1140, 2115);
  makeField(kanaLabel_, kanaFilter_, "ふりがな", 1500, 2115);

  ageLabel_ = makeLabel("経過月数", 3720, 1200, 1215);
  ageBox_ = new QComboBox(this);
  ageBox_->addItems({"すべて", "1か月以上", "2か月以上", "3か月以上"});
  PlaceInUnits(ageBox_, 4920, 1140, 1800, 315);
  ageLabel_->setBuddy(ageBox_);
  creditBox_ = new QCheckBox("過入金も表示", this);
  PlaceInUnits(creditBox_, 3720, 1560, 2415, 255);

  statusLabel_ = new QLabel(this);
  PlaceInUnits(statusLabel_, 120, 1920, 12000, 255);

  tabs_ = new QTabWidget(this);
  PlaceInUnits(tabs_, kTabsLeft, kTabsTop, 12615, 6135);
  list_ = new ListGrid(tabs_);
  model_ = new ArrearsListModel;
  list_->setListModel(model_);
  tabs_->addTab(list_, "未収金一覧(&1)");
  auto* summaryPage = new QWidget(tabs_);
  setupSummary(summaryPage);
  tabs_->addTab(summaryPage, "月次集計(&2)");

  connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
  ConnectJob(searchButton_, this, [this] { LoadArrears(); });
  ConnectJob(exportButton_, this, [this] { exportShownTab(); });
  ConnectJob(printButton_, this, [this] { PrintShownTab(); });
  // The month's sales and receipts for the accounting software.
  connect(journalButton_, &QPushButton::clicked, this,
          [this] { JournalExportDialog(listMonth_.isValid() ? listMonth_ : QDate::currentDate(), this)
                       .ShowJournalExport(); });
  new MonthField(monthField_, monthArrows_, MonthField::EnterKey::ConvertsOrWarns, this);
  // The filters act on the rows already read; only 検索 reads again.
  connect(patientCodeFilter_, &QLineEdit::returnPressed, this, &ArrearsWindow::ShowFilteredRows);
  connect(kanaFilter_, &QLineEdit::returnPressed, this, &ArrearsWindow::ShowFilteredRows);
  connect(ageBox_, &QComboBox::currentIndexChanged, this, &ArrearsWindow::ShowFilteredRows);
  connect(creditBox_, &QCheckBox::toggled, this, &ArrearsWindow::ShowFilteredRows);
  connect(list_, &ListGrid::cellPicked, this,
          [this](int, int row) { openLedgerCardOfRow(row); });
  list_->installEventFilter(this);
}

// From the top left to the list: the buttons, the fields, the tabs.
void ArrearsWindow::setTabOrderAndNames() {
  ageBox_->setAccessibleName(ageLabel_->text());
  ageBox_->view()->setAccessibleName(ageLabel_->text());  // its drop-down list
  list_->setAccessibleName("未収金一覧");
  summaryList_->setAccessibleName("月次集計");
  chartView_->setAccessibleName("月次集計のグラフ");
  QWidget* order[] = {closeButton_,  journalButton_, printButton_, exportButton_, searchButton_, monthField_,  patientCodeFilter_,
                      kanaFilter_,  ageBox_,    creditBox_, tabs_,   list_,   summaryList_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void ArrearsWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int width = event->size().width();
  FitGridToArea(tabs_, event->size(), kTabsLeft, kTabsTop);

  // 書出し, print, Excel, search from left to right, 60 units apart, search 60 units
  // from the right edge.
  AlignButtonsRight({searchButton_, exportButton_, printButton_, journalButton_}, width,
                    kWindowMargin);
}

// Enter on a patient's row opens the patient's ledger card, as a
// double-click does; elsewhere in the list it moves as it always does.
bool ArrearsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress && !list_->isEditing()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && key->modifiers() == Qt::NoModifier && PatientOfRow(list_->activeRow())) {
      openLedgerCardOfRow(list_->activeRow());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ArrearsWindow::ShowArrears(const QDate& month) {
  monthField()->setText(EraMonthText(month));
  LoadArrears();
  exec();
}

void ArrearsWindow::LoadArrears() {
  const QDate month = ToMonthStart(monthField()->text());
  QList<ArrearsRow> rows;
  QList<MonthFigures> summary;
  try {
    BusyCursor busy;
    std::unique_ptr<Db> db = OpenWorkDatabase();
    rows = readArrearsRows(*db, month);
    summary = ReadMonthlySummary(*db, month);
  } catch (const DbError& error) {
    // The list and the summary read before stay as they were.
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                "未収金の読み込み中にエラーが発生しました。\r\n" + FailureReason(error), this);
    return;
  }
  listMonth_ = month;
  rows_ = rows;
  summary_ = summary;
  updateCaption();
  ShowFilteredRows();
  showSummary();
}

void ArrearsWindow::updateCaption() {
  setWindowTitle(kTitle + " (" + EraMonthText(listMonth_) + "末)");
}

void ArrearsWindow::exportShownTab() {
  ListGrid* shownGrid = tabs_->currentIndex() == 0 ? list_ : summaryList_;
  ExportListToExcel(*shownGrid, saveDialog_, this);
}

void ArrearsWindow::openLedgerCardOfRow(int row) {
  if (const std::optional<std::int32_t> patientId = PatientOfRow(row))
    ShowLedgerCard(this, *patientId);
}
