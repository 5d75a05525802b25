// The window of the balance list: its controls, their layout, the buttons
// and the month field.

#include "screens/balance_list/frm_zandaka.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "grid/excel_export.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "platform/quit_signals.h"
#include "screens/accounts/frm_account_info.h"
#include "screens/arrears/frm_mishukin.h"
#include "screens/billing_import/frm_horo_seikyu.h"
#include "screens/debit_import/frm_kouza_furikae.h"
#include "screens/common/day_field.h"
#include "screens/common/layout_units.h"
#include "screens/common/list_screen.h"
#include "screens/common/month_field.h"
#include "screens/common/up_down_arrows.h"
#include "screens/ledger_check/frm_chobo_tenken.h"
#include "screens/ledger_card/frm_ledger_card.h"

namespace {

// Positions and sizes are in layout units of 1/1440 inch from the top left
// corner of the window's inner area (the central widget).
constexpr int kMargin = 60;
constexpr int kJobButtonWidth = 1335;
constexpr int kGridLeft = 60;
constexpr int kGridTop = 2280;
constexpr int kRestoredWidth = 12705;
constexpr int kRestoredHeight = 8475;
// The additions' buttons stand in the free part of the top row, left to right
// from beside 終了, one slot each.
constexpr int kAdditionsLeft = 1335;

int AdditionLeft(int slot) { return kAdditionsLeft + slot * (kJobButtonWidth + kMargin); }

}  // namespace

FrmZandaka::FrmZandaka(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("請求残高一覧");
  setCentralWidget(new QWidget(this));
  centralWidget()->installEventFilter(this);
  UseScreenFont(this);
  createControls();
  setTabOrderAndNames();
  setupListColumns();
  placeRestoredWindow();
  ClearScreen();
  LoadZandakaList();
}

FrmZandaka::~FrmZandaka() = default;

void FrmZandaka::createControls() {
  QWidget* area = centralWidget();
  auto makeButton = [&](const QString& caption, int left, int width) {
    auto* button = new QPushButton(caption, area);
    PlaceInUnits(button, left, kMargin, width, 615);
    return button;
  };
  auto makeLabel = [&](int index, const QString& caption, int top, int width) {
    Label1_[index] = new QLabel(caption, area);
    PlaceInUnits(Label1_[index], 120, top, width, 255);
  };
  auto makeTextBox = [&](int index, int top, int width) {
    Text1_[index] = new QLineEdit(area);
    PlaceInUnits(Text1_[index], 1320, top, width, 315);
  };

  cmdClose_ = makeButton("終了(&Q)", kMargin, 1215);
  auto makeAdditionButton = [&](int slot, const QString& caption) {
    cmdAddition_[slot] = makeButton(caption, AdditionLeft(slot), kJobButtonWidth);
    return cmdAddition_[slot];
  };
  // The additions, one line each: makeAdditionButton(slot, caption) and its
  // connection.
  connect(makeAdditionButton(0, "点検(&C)"), &QPushButton::clicked, this, [this] {
    FrmChoboTenken check(this);
    check.ShowChecked();
  });
  connect(makeAdditionButton(1, "請求書(&P)"), &QPushButton::clicked, this,
          [this] { OpenStatements(false); });
  connect(makeAdditionButton(2, "元帳(&L)"), &QPushButton::clicked, this,
          &FrmZandaka::OpenLedgerCard);
  connect(makeAdditionButton(3, "未収金(&A)"), &QPushButton::clicked, this, [this] {
    // A payment still being typed is stored before the balances are read.
    if (fpsList_->commitOpenEditor()) FrmMishukin(this).ShowArrears(ListMonth());
  });
  connect(makeAdditionButton(4, "口座振替(&B)"), &QPushButton::clicked, this, [this] {
    // As a job button: the month field is tidied before it is read.
    cmdAddition(4)->setFocus(Qt::ShortcutFocusReason);
    FrmKouzaFurikae debitImport(this);
    if (debitImport.ImportKouzaFurikae(ToMonthStart(Text1(3)->text()))) LoadZandakaList();
  });
  // The job buttons get their left edges from the window's width on resize.
  cmdJob_[3] = makeButton("Excel保存(&X)", 0, kJobButtonWidth);
  cmdJob_[4] = makeButton("ホロネア取込(&I)", 0, kJobButtonWidth);
  cmdJob_[1] = makeButton("検索(&F)", 0, kJobButtonWidth);

  makeLabel(3, "請求年月", 780, 1215);
  makeTextBox(3, 720, 1515);
  UpDown1_ = new UpDownArrows(area);
  PlaceInUnits(UpDown1_, 2580, 720, 240, 315);
  UpDown1_->raise();
  // 入金日 beside the month: the day the payments typed into the list were
  // received.
  paymentDateLabel_ = new QLabel("入金日", area);
  PlaceInUnits(paymentDateLabel_, 3000, 780, 735, 255);
  paymentDateField_ = new QLineEdit(area);
  PlaceInUnits(paymentDateField_, 3735, 720, 2115, 315);
  paymentDay_ = new DayField(paymentDateField_, "入金日", this);
  makeLabel(0, "利用者コード", 1200, 1215);
  makeTextBox(0, 1140, 2115);
  makeLabel(1, "ふりがな", 1560, 1155);
  makeTextBox(1, 1500, 2115);

  chkShow0_ = new QCheckBox("金額が0の行は表示しない", area);
  PlaceInUnits(chkShow0_, 120, 1920, 2415, 255);
  // Ticked before the filter is connected: the first load applies it.
  chkShow0_->setChecked(true);

  fpsList_ = new ListGrid(area);
  PlaceInUnits(fpsList_, kGridLeft, kGridTop, 12615, 6135);
  // A patient row's context menu: the actions added to the grid, each acting
  // on the current row.
  fpsList_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* statementAction = new QAction("この利用者の請求書を発行(&P)...", fpsList_);
  connect(statementAction, &QAction::triggered, this, [this] { OpenStatements(true); });
  fpsList_->addAction(statementAction);
  auto* ledgerCard = new QAction("元帳(&L)", fpsList_);
  ledgerCard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  ledgerCard->setShortcutContext(Qt::WindowShortcut);
  fpsList_->addAction(ledgerCard);
  connect(ledgerCard, &QAction::triggered, this, &FrmZandaka::OpenLedgerCard);
  auto* accountInfo = new QAction("口座情報(&K)...", fpsList_);
  fpsList_->addAction(accountInfo);
  connect(accountInfo, &QAction::triggered, this, [this] {
    if (!fpsList_->commitOpenEditor()) return;
    const int row = fpsList_->activeRow();
    bool isId = false;
    const std::int32_t patientId = GetCellTextByID(*fpsList_, "PAT_ID", row).toInt(&isId);
    if (row >= 1 && isId) ShowAccountInfo(this, patientId);
  });

  connect(cmdClose_, &QPushButton::clicked, this, &QWidget::close);
  for (auto it = cmdJob_.cbegin(); it != cmdJob_.cend(); ++it) {
    const int index = it.key();
    connect(it.value(), &QPushButton::clicked, this, [this, index] { onJobClicked(index); });
  }
  new MonthField(Text1_[3], UpDown1_, MonthField::EnterKey::Ignored, this);
  // Every change of the box, by mouse, Space or an accessibility action.
  connect(chkShow0_, &QCheckBox::toggled, this, &FrmZandaka::onShowZeroToggled);
  connect(fpsList_, &ListGrid::editModeChanged, this, &FrmZandaka::onEditModeChanged);
  connect(fpsList_, &ListGrid::cellPicked, this, &FrmZandaka::onCellPicked);
}

// Restored, the window's inner area is 12705 x 8475 units, centred on the
// screen; start-up shows it maximised.
void FrmZandaka::placeRestoredWindow() { CenterInnerArea(this, kRestoredWidth, kRestoredHeight); }

// Screen readers name each field by its label and read the order of the
// screen: the buttons left to right, the fields top down, then the list.
void FrmZandaka::setTabOrderAndNames() {
  for (int index : {3, 0, 1}) Label1_[index]->setBuddy(Text1_[index]);
  paymentDateLabel_->setBuddy(paymentDateField_);
  fpsList_->setAccessibleName("請求残高一覧");
  QList<QWidget*> order = {cmdClose_};
  for (QPushButton* button : std::as_const(cmdAddition_)) order << button;
  order << cmdJob_[3] << cmdJob_[4] << cmdJob_[1] << Text1_[3] << paymentDateField_ << Text1_[0]
        << Text1_[1] << chkShow0_ << fpsList_;
  for (int i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

bool FrmZandaka::eventFilter(QObject* watched, QEvent* event) {
  if (watched == centralWidget() && event->type() == QEvent::Resize)
    followAreaSize(static_cast<QResizeEvent*>(event)->size());
  return QMainWindow::eventFilter(watched, event);
}

void FrmZandaka::followAreaSize(const QSize& area) {
  FitGridToArea(fpsList_, area, kGridLeft, kGridTop);

  // Excel, import, search from left to right, 60 units apart, search 60 units
  // from the right edge.
  AlignButtonsRight({cmdJob_[1], cmdJob_[4], cmdJob_[3]}, area.width(), kMargin);
}

// Closing stores the payment being typed, as leaving its cell does.
void FrmZandaka::closeEvent(QCloseEvent* event) {
  if (QuittingOnSignal()) {
    storeTypedPaymentOnQuit();
  } else if (!fpsList_->commitOpenEditor()) {
    // An amount the cell cannot take keeps the window open as it keeps the
    // cursor in the cell: the editor stays on the amount and says why.
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

// A quit signal closes the window all the same: an amount the cell cannot
// take is reported instead of stored.
void FrmZandaka::storeTypedPaymentOnQuit() {
  const QString refusal = fpsList_->openEditorRefusal();
  if (refusal.isEmpty()) {
    fpsList_->commitOpenEditor();
    return;
  }
  const int row = fpsList_->activeRow();
  ReportNotStoredOnQuit("入金額「" + fpsList_->openEditorText() + "」(利用者コード " +
                        GetCellTextByID(*fpsList_, "PAT_CD", row) + " " +
                        GetCellTextByID(*fpsList_, "PAT_NAME", row) +
                        ") は保存していません。" + refusal);
}

void FrmZandaka::ClearScreen() { ClearListScreen(*fpsList_, Text1_, Text1(3)); }

void FrmZandaka::onJobClicked(int index) {
  // An access key presses a button without moving the focus; take it as a
  // click does, so the month field is tidied before the button reads it.
  cmdJob(index)->setFocus(Qt::ShortcutFocusReason);
  switch (index) {
    case 1:
      LoadZandakaList();
      break;
    case 3:
      ExportListToExcel(*fpsList_, cdlFile_, this);
      break;
    case 4: {
      FrmHoroSeikyu importScreen(this);
      if (importScreen.ImportSeikyuInfo(ToMonthStart(Text1(3)->text()))) LoadZandakaList();
      break;
    }
    default:
      break;
  }
}

// The ledger card of the current row's patient.
void FrmZandaka::OpenLedgerCard() {
  if (!fpsList_->commitOpenEditor()) return;
  const int row = fpsList_->activeRow();
  bool isId = false;
  const std::int32_t patientId = GetCellTextByID(*fpsList_, "PAT_ID", row).toInt(&isId);
  if (row < 1 || !isId) return;
  ShowLedgerCard(this, patientId);
}
