// The window of the arrears list and monthly summary: its controls, their
// layout and the commands.

#include "screens/arrears/frm_mishukin.h"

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
#include "screens/common/month_field.h"
#include "screens/common/up_down_arrows.h"
#include "screens/ledger_card/frm_ledger_card.h"

namespace {

// Positions and sizes are in layout units of 1/1440 inch from the top left
// corner of the window's inner area.
constexpr int kMargin = 60;
constexpr int kJobButtonWidth = 1335;
constexpr int kTabsLeft = 60;
constexpr int kTabsTop = 2280;
constexpr int kOpenWidth = 12705;
constexpr int kOpenHeight = 8475;

const QString kTitle = "未収金一覧・月次集計";

}  // namespace

FrmMishukin::FrmMishukin(QWidget* parent) : QDialog(parent) {
  setWindowTitle(kTitle);
  setModal(true);
  UseScreenFont(this);
  createControls();
  setupListColumns();
  setTabOrderAndNames();
  CenterInnerArea(this, kOpenWidth, kOpenHeight);
  Text1(3)->setText(EraMonthText(QDate::currentDate()));
}

FrmMishukin::~FrmMishukin() = default;

void FrmMishukin::createControls() {
  auto makeButton = [&](const QString& caption, int left, int width) {
    auto* button = new QPushButton(caption, this);
    button->setAutoDefault(false);  // Enter belongs to the fields and the list
    PlaceInUnits(button, left, kMargin, width, 615);
    return button;
  };
  auto makeLabel = [&](int index, const QString& caption, int left, int top, int width) {
    Label1_[index] = new QLabel(caption, this);
    PlaceInUnits(Label1_[index], left, top, width, 255);
  };
  auto makeField = [&](int index, const QString& caption, int top, int width) {
    makeLabel(index, caption, 120, top + 60, 1215);
    Text1_[index] = new QLineEdit(this);
    PlaceInUnits(Text1_[index], 1320, top, width, 315);
    Label1_[index]->setBuddy(Text1_[index]);
  };

  cmdClose_ = makeButton("戻る(&R)", kMargin, 1215);
  // The job buttons get their left edges from the window's width on resize.
  cmdJob_[4] = makeButton("印刷(&P)", 0, kJobButtonWidth);
  cmdJob_[3] = makeButton("Excel保存(&X)", 0, kJobButtonWidth);
  cmdJob_[1] = makeButton("検索(&F)", 0, kJobButtonWidth);

  makeField(3, "請求年月", 720, 1515);
  UpDown1_ = new UpDownArrows(this);
  PlaceInUnits(UpDown1_, 2580, 720, 240, 315);
  UpDown1_->raise();
  UpDown1_->setAccessibleName("請求年月の増減");
  makeField(0, "利用者コード", 1140, 2115);
  makeField(1, "ふりがな", 1500, 2115);

  makeLabel(2, "経過月数", 3720, 1200, 1215);
  cboAge_ = new QComboBox(this);
  cboAge_->addItems({"すべて", "1か月以上", "2か月以上", "3か月以上"});
  PlaceInUnits(cboAge_, 4920, 1140, 1800, 315);
  Label1_[2]->setBuddy(cboAge_);
  chkCredit_ = new QCheckBox("過入金も表示", this);
  PlaceInUnits(chkCredit_, 3720, 1560, 2415, 255);

  lblStatus_ = new QLabel(this);
  PlaceInUnits(lblStatus_, 120, 1920, 12000, 255);

  tabMain_ = new QTabWidget(this);
  PlaceInUnits(tabMain_, kTabsLeft, kTabsTop, 12615, 6135);
  fpsList_ = new ListGrid(tabMain_);
  tabMain_->addTab(fpsList_, "未収金一覧(&1)");
  auto* summaryPage = new QWidget(tabMain_);
  setupSummary(summaryPage);
  tabMain_->addTab(summaryPage, "月次集計(&2)");

  connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
  for (auto it = cmdJob_.cbegin(); it != cmdJob_.cend(); ++it) {
    const int index = it.key();
    connect(it.value(), &QPushButton::clicked, this, [this, index] { onJobClicked(index); });
  }
  new MonthField(Text1_[3], UpDown1_, MonthField::EnterKey::ConvertsOrWarns, this);
  // The filters act on the rows already read; only 検索 reads again.
  connect(Text1_[0], &QLineEdit::returnPressed, this, &FrmMishukin::ShowFilteredRows);
  connect(Text1_[1], &QLineEdit::returnPressed, this, &FrmMishukin::ShowFilteredRows);
  connect(cboAge_, &QComboBox::currentIndexChanged, this, &FrmMishukin::ShowFilteredRows);
  connect(chkCredit_, &QCheckBox::toggled, this, &FrmMishukin::ShowFilteredRows);
  connect(fpsList_, &ListGrid::cellPicked, this,
          [this](int, int row) { openLedgerCardOfRow(row); });
  fpsList_->installEventFilter(this);
}

// From the top left to the list: the buttons, the fields, the tabs.
void FrmMishukin::setTabOrderAndNames() {
  cboAge_->setAccessibleName(Label1_[2]->text());
  cboAge_->view()->setAccessibleName(Label1_[2]->text());  // its drop-down list
  fpsList_->setAccessibleName("未収金一覧");
  fpsSummary_->setAccessibleName("月次集計");
  chartView_->setAccessibleName("月次集計のグラフ");
  QWidget* order[] = {cmdClose_,  cmdJob_[4], cmdJob_[3], cmdJob_[1], Text1_[3],  Text1_[0],
                      Text1_[1],  cboAge_,    chkCredit_, tabMain_,   fpsList_,   fpsSummary_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void FrmMishukin::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int width = event->size().width();
  FitGridToArea(tabMain_, event->size(), kTabsLeft, kTabsTop);

  // Print, Excel, search from left to right, 60 units apart, search 60 units
  // from the right edge.
  AlignButtonsRight({cmdJob_[1], cmdJob_[3], cmdJob_[4]}, width, kMargin);
}

// Enter on a patient's row opens the patient's ledger card, as a
// double-click does; elsewhere in the list it moves as it always does.
bool FrmMishukin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == fpsList_ && event->type() == QEvent::KeyPress && !fpsList_->isEditing()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && key->modifiers() == Qt::NoModifier && PatientOfRow(fpsList_->activeRow())) {
      openLedgerCardOfRow(fpsList_->activeRow());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void FrmMishukin::ShowArrears(const QDate& month) {
  Text1(3)->setText(EraMonthText(month));
  LoadArrears();
  exec();
}

void FrmMishukin::LoadArrears() {
  const QDate month = ToMonthStart(Text1(3)->text());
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

void FrmMishukin::updateCaption() {
  setWindowTitle(kTitle + " (" + EraMonthText(listMonth_) + "末)");
}

void FrmMishukin::onJobClicked(int index) {
  // An access key presses a button without moving the focus; take it as a
  // click does, so the month field is tidied before the button reads it.
  cmdJob(index)->setFocus(Qt::ShortcutFocusReason);
  ListGrid* shownGrid = tabMain_->currentIndex() == 0 ? fpsList_ : fpsSummary_;
  switch (index) {
    case 1:
      LoadArrears();
      break;
    case 3:
      ExportListToExcel(*shownGrid, cdlFile_, this);
      break;
    case 4:
      PrintShownTab();
      break;
    default:
      break;
  }
}

void FrmMishukin::openLedgerCardOfRow(int row) {
  if (const std::optional<std::int32_t> patientId = PatientOfRow(row))
    ShowLedgerCard(this, *patientId);
}
