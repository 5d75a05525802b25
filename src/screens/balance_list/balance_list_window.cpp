// The window of the balance list: its controls, their layout, the buttons
// and the month field.

#include "screens/transfers/transfer_import_window.h"
#include "screens/balance_list/balance_list_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>

#include "grid/excel_export.h"
#include "screens/balance_list/balance_list_model.h"
#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "core/payment_means.h"
#include "platform/quit_signals.h"
#include "screens/accounts/account_info_dialog.h"
#include "screens/arrears/arrears_window.h"
#include "screens/billing_import/billing_import_window.h"
#include "screens/debit_import/debit_import_window.h"
#include "screens/common/day_field.h"
#include "screens/common/layout_units.h"
#include "screens/common/list_screen.h"
#include "screens/common/month_field.h"
#include "screens/common/up_down_arrows.h"
#include "screens/ledger_check/ledger_check_window.h"
#include "screens/ledger_card/ledger_card_window.h"

namespace {

// Positions and sizes are in layout units of 1/1440 inch from the top left
// corner of the window's inner area (the central widget).
constexpr int kGridLeft = 60;
constexpr int kGridTop = 2280;
// The buttons that open the other screens stand in the free part of the top
// row, left to right from beside 終了, one slot each.
constexpr int kScreenButtonsLeft = 1335;

int ScreenButtonLeft(int slot) { return kScreenButtonsLeft + slot * (kJobButtonWidth + kWindowMargin); }

}  // namespace

BalanceListWindow::BalanceListWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("請求残高一覧");
  setCentralWidget(new QWidget(this));
  centralWidget()->installEventFilter(this);
  UseScreenFont(this);
  createControls();
  setTabOrderAndNames();
  setupListColumns();
  placeRestoredWindow();
  ClearScreen();
  LoadBalanceList();
}

BalanceListWindow::~BalanceListWindow() = default;

void BalanceListWindow::createControls() {
  QWidget* area = centralWidget();
  auto makeButton = [&](const QString& caption, int left, int width) {
    auto* button = new QPushButton(caption, area);
    PlaceInUnits(button, left, kWindowMargin, width, 615);
    return button;
  };
  auto makeLabel = [&](const QString& caption, int top, int width) {
    auto* label = new QLabel(caption, area);
    PlaceInUnits(label, 120, top, width, 255);
    return label;
  };
  auto makeTextBox = [&](int top, int width) {
    auto* field = new QLineEdit(area);
    PlaceInUnits(field, 1320, top, width, 315);
    return field;
  };

  closeButton_ = makeButton("終了(&Q)", kWindowMargin, 1215);
  auto makeScreenButton = [&](int slot, const QString& caption) {
    return makeButton(caption, ScreenButtonLeft(slot), kJobButtonWidth);
  };
  // The buttons that open the other screens, one slot each.
  checkButton_ = makeScreenButton(0, "点検(&C)");
  statementsButton_ = makeScreenButton(1, "請求書(&P)");
  ledgerCardButton_ = makeScreenButton(2, "元帳(&L)");
  arrearsButton_ = makeScreenButton(3, "未収金(&A)");
  debitButton_ = makeScreenButton(4, "口座振替(&B)");
  connect(checkButton_, &QPushButton::clicked, this, [this] {
    LedgerCheckWindow check(this);
    check.CheckAndShow();
  });
  connect(statementsButton_, &QPushButton::clicked, this, [this] { OpenStatements(false); });
  connect(ledgerCardButton_, &QPushButton::clicked, this, &BalanceListWindow::OpenLedgerCard);
  connect(arrearsButton_, &QPushButton::clicked, this, [this] {
    // A payment still being typed is stored before the balances are read.
    if (list_->commitOpenEditor()) ArrearsWindow(this).ShowArrears(ListMonth());
  });
  connect(debitButton_, &QPushButton::clicked, this, [this] {
    // As a job button: the month field is tidied before it is read.
    debitButton_->setFocus(Qt::ShortcutFocusReason);
    DebitImportWindow debitImport(this);
    if (debitImport.ImportDebitResults(ToMonthStart(monthField()->text()))) LoadBalanceList();
  });
  // The job buttons get their left edges from the window's width on resize.
  exportButton_ = makeButton("Excel保存(&X)", 0, kJobButtonWidth);
  importButton_ = makeButton("ホロネア取込(&I)", 0, kJobButtonWidth);
  searchButton_ = makeButton("検索(&F)", 0, kJobButtonWidth);

  monthLabel_ = makeLabel("請求年月", 780, 1215);
  monthField_ = makeTextBox(720, 1515);
  monthArrows_ = new UpDownArrows(area);
  PlaceInUnits(monthArrows_, 2580, 720, 240, 315);
  monthArrows_->raise();
  // 入金日 beside the month: the day the payments typed into the list were
  // received.
  paymentDateLabel_ = new QLabel("入金日", area);
  PlaceInUnits(paymentDateLabel_, 3000, 780, 735, 255);
  paymentDateField_ = new QLineEdit(area);
  PlaceInUnits(paymentDateField_, 3735, 720, 2115, 315);
  paymentDay_ = new DayField(paymentDateField_, "入金日", this);
  // 入金方法 under it: how the payments typed into the list came, 現金 unless
  // the office picks another.
  paymentMeansLabel_ = new QLabel("入金方法", area);
  PlaceInUnits(paymentMeansLabel_, 3600, 1200, 900, 255);
  paymentMeansBox_ = new QComboBox(area);
  for (PaymentMeans means : {PaymentMeans::Cash, PaymentMeans::Transfer, PaymentMeans::Debit,
                             PaymentMeans::Other})
    paymentMeansBox_->addItem(PaymentMeansName(means), static_cast<int>(means));
  PlaceInUnits(paymentMeansBox_, 4500, 1140, 1350, 315);
  // 締め beside the month fields: it works on billing months, not on the
  // rows of the list.
  closingButton_ = new QPushButton("締め(&G)...", area);
  PlaceInUnits(closingButton_, 6030, 705, kJobButtonWidth, 345);
  connect(closingButton_, &QPushButton::clicked, this, &BalanceListWindow::OpenClosing);
  // 振込入金 beside 締め: it stores payments of the month in the month field.
  transfersButton_ = new QPushButton("振込入金(&T)...", area);
  PlaceInUnits(transfersButton_, 6030 + kJobButtonWidth + kWindowMargin, 660, kJobButtonWidth, 615);
  connect(transfersButton_, &QPushButton::clicked, this, [this] {
    // As a job button: the month field is tidied and a typed payment stored first.
    transfersButton_->setFocus(Qt::ShortcutFocusReason);
    if (!list_->commitOpenEditor()) return;
    TransferImportWindow transfers(this);
    if (transfers.ImportTransfersOfMonth(ToMonthStart(monthField()->text()))) LoadBalanceList();
  });
  patientCodeLabel_ = makeLabel("利用者コード", 1200, 1215);
  patientCodeFilter_ = makeTextBox(1140, 2115);
  kanaLabel_ = makeLabel("ふりがな", 1560, 1155);
  kanaFilter_ = makeTextBox(1500, 2115);

  hideZeroRowsBox_ = new QCheckBox("金額が0の行は表示しない", area);
  PlaceInUnits(hideZeroRowsBox_, 120, 1920, 2415, 255);
  // Ticked before the filter is connected: the first load applies it.
  hideZeroRowsBox_->setChecked(true);
  // Beside the box, right above the list: why a closed month's payments take
  // no typing.
  closedNotice_ = new QLabel(area);
  PlaceInUnits(closedNotice_, 2700, 1920, 9900, 255);
  QPalette noticeColours = closedNotice_->palette();
  noticeColours.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
  closedNotice_->setPalette(noticeColours);

  list_ = new ListGrid(area);
  PlaceInUnits(list_, kGridLeft, kGridTop, 12615, 6135);
  // A patient row's context menu: the actions added to the grid, each acting
  // on the current row.
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* statementAction = new QAction("この利用者の請求書を発行(&P)...", list_);
  connect(statementAction, &QAction::triggered, this, [this] { OpenStatements(true); });
  list_->addAction(statementAction);
  auto* ledgerCard = new QAction("元帳(&L)", list_);
  ledgerCard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  ledgerCard->setShortcutContext(Qt::WindowShortcut);
  list_->addAction(ledgerCard);
  connect(ledgerCard, &QAction::triggered, this, &BalanceListWindow::OpenLedgerCard);
  auto* accountInfo = new QAction("口座情報(&K)...", list_);
  list_->addAction(accountInfo);
  connect(accountInfo, &QAction::triggered, this, [this] {
    if (!list_->commitOpenEditor()) return;
    if (const std::optional<std::int32_t> patientId = patientIdOfRow(list_->activeRow()))
      ShowAccountInfo(this, *patientId);
  });

  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  ConnectJob(searchButton_, this, [this] { LoadBalanceList(); });
  ConnectJob(exportButton_, this, [this] { ExportListToExcel(*list_, saveDialog_, this); });
  ConnectJob(importButton_, this, [this] { importMonth(); });
  new MonthField(monthField_, monthArrows_, MonthField::EnterKey::Ignored, this);
  // Every change of the box, by mouse, Space or an accessibility action.
  connect(hideZeroRowsBox_, &QCheckBox::toggled, this, &BalanceListWindow::onShowZeroToggled);
  connect(list_, &ListGrid::editModeChanged, this, &BalanceListWindow::onEditModeChanged);
  connect(list_, &ListGrid::cellPicked, this, &BalanceListWindow::onCellPicked);
  connect(list_, &ListGrid::typedIntoUneditableCell, this,
          [this](int col, int /*row*/) { onPaymentRefused(col); });
}

// Restored, the window's inner area is 12705 x 8475 units, centred on the
// screen; start-up shows it maximised.
void BalanceListWindow::placeRestoredWindow() { CenterInnerArea(this, kListWindowWidth, kListWindowHeight); }

// Screen readers name each field by its label and read the order of the
// screen: the buttons left to right, the fields top down, then the list.
void BalanceListWindow::setTabOrderAndNames() {
  monthLabel_->setBuddy(monthField_);
  patientCodeLabel_->setBuddy(patientCodeFilter_);
  kanaLabel_->setBuddy(kanaFilter_);
  paymentDateLabel_->setBuddy(paymentDateField_);
  paymentMeansLabel_->setBuddy(paymentMeansBox_);
  paymentMeansBox_->setAccessibleName(paymentMeansLabel_->text());
  paymentMeansBox_->view()->setAccessibleName(paymentMeansLabel_->text());  // its drop-down list
  list_->setAccessibleName("請求残高一覧");
  closingButton_->setObjectName("closingButton");
  transfersButton_->setObjectName("transfersButton");
  closedNotice_->setObjectName("closedNotice");
  QList<QWidget*> order = {closeButton_};
  order << checkButton_ << statementsButton_ << ledgerCardButton_ << arrearsButton_ << debitButton_
        << exportButton_ << importButton_ << searchButton_ << monthField_ << paymentDateField_
        << closingButton_ << transfersButton_ << patientCodeFilter_ << paymentMeansBox_ << kanaFilter_
        << hideZeroRowsBox_ << list_;
  for (int i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

bool BalanceListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == centralWidget() && event->type() == QEvent::Resize)
    followAreaSize(static_cast<QResizeEvent*>(event)->size());
  return QMainWindow::eventFilter(watched, event);
}

void BalanceListWindow::followAreaSize(const QSize& area) {
  FitGridToArea(list_, area, kGridLeft, kGridTop);

  // Excel, import, search from left to right, 60 units apart, search 60 units
  // from the right edge.
  AlignButtonsRight({searchButton_, importButton_, exportButton_}, area.width(), kWindowMargin);
}

// Closing stores the payment being typed, as leaving its cell does.
void BalanceListWindow::closeEvent(QCloseEvent* event) {
  if (QuittingOnSignal()) {
    storeTypedPaymentOnQuit();
  } else if (!list_->commitOpenEditor()) {
    // An amount the cell cannot take keeps the window open as it keeps the
    // cursor in the cell: the editor stays on the amount and says why.
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

// A quit signal closes the window all the same: an amount the cell cannot
// take is reported instead of stored.
void BalanceListWindow::storeTypedPaymentOnQuit() {
  const QString refusal = list_->openEditorRefusal();
  if (refusal.isEmpty()) {
    list_->commitOpenEditor();
    return;
  }
  const PatientRecord& patient = model_->record(list_->activeRow()).patient;
  ReportNotStoredOnQuit("入金額「" + list_->openEditorText() + "」(利用者コード " + patient.code +
                        " " + PatientFullName(patient.familyName, patient.firstName) +
                        ") は保存していません。" + refusal);
}

void BalanceListWindow::ClearScreen() {
  ClearListScreen(*list_, {monthField_, patientCodeFilter_, kanaFilter_}, monthField_);
}

// ホロネア取込: the import screen for the month in the month field.
void BalanceListWindow::importMonth() {
  BillingImportWindow importScreen(this);
  if (importScreen.ImportMonth(ToMonthStart(monthField_->text()))) LoadBalanceList();
}

// The ledger card of the current row's patient.
void BalanceListWindow::OpenLedgerCard() {
  if (!list_->commitOpenEditor()) return;
  if (const std::optional<std::int32_t> patientId = patientIdOfRow(list_->activeRow()))
    ShowLedgerCard(this, *patientId);
}
