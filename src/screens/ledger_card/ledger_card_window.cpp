// The window of the ledger card: its controls, their layout and its commands.

#include "screens/ledger_card/ledger_card_window.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "grid/excel_export.h"
#include "grid/list_grid.h"
#include "screens/common/layout_units.h"
#include "screens/common/list_screen.h"
#include "screens/common/month_field.h"
#include "screens/common/up_down_arrows.h"

namespace {

constexpr int kButtonHeight = 615;

}  // namespace

// The card is read before the window opens: when LoadCard fails, the function returns and no
// window appears. exec() blocks until the window is closed, and the window is destroyed on return.
void ShowLedgerCard(QWidget* parent, std::int32_t patientId) {
  LedgerCardWindow card(parent);
  if (!card.LoadCard(patientId)) return;
  card.exec();
}

LedgerCardWindow::LedgerCardWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle("利用者別元帳");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMaximizeButtonHint);
  setModal(true);
  // The font is set before the controls are made, because createControls measures texts with it to
  // size two of the head fields.
  UseScreenFont(this);
  createControls();
  layoutControls();
  // Has to follow layoutControls: the grids change parents there, and Qt links the tab order only
  // between widgets of one window.
  setTabOrderAndNames();
  setupListColumns();
  CenterInnerArea(this, kListWindowWidth, kListWindowHeight);
}

LedgerCardWindow::~LedgerCardWindow() = default;

void LedgerCardWindow::createControls() {
  const int dpiX = logicalDpiX();
  const int dpiY = logicalDpiY();
  auto makeButton = [&](const QString& caption) {
    auto* button = new QPushButton(caption, this);
    // Enter belongs to the month fields and the lists, never to a button.
    button->setAutoDefault(false);
    // Width and height are converted separately, each with the resolution of its own direction.
    button->setMinimumSize(LayoutToPixels(kJobButtonWidth, dpiX), LayoutToPixels(kButtonHeight, dpiY));
    return button;
  };
  closeButton_ = makeButton("閉じる(&C)");
  showButton_ = makeButton("表示(&S)");
  exportButton_ = makeButton("Excel保存(&X)");
  printButton_ = makeButton("印刷(&P)");

  // Goes over the addresses of the members, so each new field is stored straight in its member.
  // The head is read only; its fields can be focused and copied from but not edited.
  for (QLineEdit** field : {&codeField_, &nameField_, &kanaField_, &sexField_, &birthdayField_}) {
    *field = new QLineEdit(this);
    (*field)->setReadOnly(true);
  }
  const QFontMetrics metrics(font());
  sexField_->setMaximumWidth(metrics.horizontalAdvance("男女") * 2);
  // Half as much again as the date needs: a text 80 pixels wide gives a minimum of 120. The
  // multiplication comes first, so the integer division loses less than a pixel.
  birthdayField_->setMinimumWidth(metrics.horizontalAdvance("0000/00/00") * 3 / 2);

  for (QLineEdit** monthBox : {&fromField_, &toField_}) {
    // The month box with its arrows over its right end, as on the lists.
    auto* box = new QWidget(this);
    // The holder has a fixed size because its two children are placed by hand and no layout would
    // move them if it grew.
    box->setFixedSize(LayoutToPixels(1515, dpiX), LayoutToPixels(315, dpiY));
    *monthBox = new QLineEdit(box);
    (*monthBox)->setGeometry(0, 0, box->width(), box->height());
    auto* arrows = new UpDownArrows(box);
    const int arrowsWidth = LayoutToPixels(240, dpiX);
    arrows->setGeometry(box->width() - arrowsWidth, 0, arrowsWidth, box->height());
    // The arrows overlap the right end of the text field and must lie above it to be seen and
    // clicked.
    arrows->raise();
    auto* field = new MonthField(*monthBox, arrows, MonthField::EnterKey::ConvertsOrWarns, this);
    field->setOpenEnded(true);
  }

  statusLabel_ = new QLabel(this);
  detailLabel_ = new QLabel("請求明細(&D)", this);
  list_ = new ListGrid(this);
  model_ = new CardMonthListModel;
  // Each grid gets its model here, so all four have one before the constructor calls
  // setupListColumns. The typed pointer is kept in a member beside the grid.
  list_->setListModel(model_);
  detailList_ = new ListGrid(this);
  detailModel_ = new CardBilledListModel;
  detailList_->setListModel(detailModel_);
  paymentList_ = new ListGrid(this);
  paymentModel_ = new CardPaidListModel;
  paymentList_->setListModel(paymentModel_);
  historyList_ = new ListGrid(this);
  historyModel_ = new CardHistoryListModel;
  historyList_->setListModel(historyModel_);
  tabs_ = new QTabWidget(this);

  connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
  // A month field is tidied before a button reads it.
  ConnectJob(showButton_, this, [this] { ShowPeriod(); });
  // Excel保存 saves the list of the tab shown.
  ConnectJob(exportButton_, this, [this] {
    // Index 1 is the history tab by the order of the addTab calls in layoutControls; any other
    // index saves the months. The detail and payment lists are not exported from here.
    ExportListToExcel(tabs_->currentIndex() == 1 ? *historyList_ : *list_, saveDialog_, this);
  });
  ConnectJob(printButton_, this, [this] { PrintCard(); });
}

void LedgerCardWindow::layoutControls() {
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(closeButton_);
  buttons->addStretch(1);
  buttons->addWidget(exportButton_);
  buttons->addWidget(printButton_);

  auto* head = new QHBoxLayout;
  const QList<std::pair<QLineEdit*, QString>> headLabels = {
      {codeField_, "利用者コード"}, {nameField_, "氏名"},        {kanaField_, "ふりがな"},
      {sexField_, "性別"},          {birthdayField_, "生年月日"}};
  for (const auto& [field, caption] : headLabels) {
    auto* label = new QLabel(caption, this);
    // The buddy ties the caption to its field, and for captions with an access key it is the
    // widget that receives the focus.
    label->setBuddy(field);
    head->addWidget(label);
    // The name and its reading get three shares of the spare width to two for the other fields;
    // the sex field stops growing at its maximum width.
    head->addWidget(field, field == nameField_ || field == kanaField_ ? 3 : 2);
  }

  auto* period = new QHBoxLayout;
  const QList<std::pair<QLineEdit*, QString>> periodLabels = {{fromField_, "開始月(&F)"},
                                                               {toField_, "終了月(&T)"}};
  for (const auto& [field, caption] : periodLabels) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(field);
    // The box sits in a holder with its arrows, where a reader does not look
    // for the label: the label's text is given to it as its name.
    field->setAccessibleName(QString(caption).remove("(&F)").remove("(&T)"));
    period->addWidget(label);
    // The parent is the holder made in createControls. Adding the field itself would pull it out
    // of the holder and away from its arrows.
    period->addWidget(field->parentWidget());
  }
  period->addWidget(showButton_);
  period->addSpacing(LayoutToPixels(240, logicalDpiX()));
  period->addWidget(statusLabel_, 1);

  // The order fixes the indexes, 0 for the card and 1 for the history, which the export button
  // relies on. The pages are made without a parent and pass to the tab widget here.
  tabs_->addTab(cardPage(), "元帳(&E)");
  tabs_->addTab(historyPage(), "変更履歴(&H)");

  auto* page = new QVBoxLayout(this);
  page->addLayout(buttons);
  page->addLayout(head);
  page->addLayout(period);
  page->addWidget(tabs_, 1);
}

// The months, and the selected month's rows below them.
QWidget* LedgerCardWindow::cardPage() {
  auto* card = new QWidget;
  auto* listLabel = new QLabel("月別残高(&M)", card);
  listLabel->setBuddy(list_);
  // This label and the grids were created as children of the window; the layouts below move them
  // onto the page.
  detailLabel_->setBuddy(detailList_);
  auto* paidLabel = new QLabel("入金(&N)", card);
  paidLabel->setBuddy(paymentList_);

  auto* details = new QGridLayout;
  details->addWidget(detailLabel_, 0, 0);
  details->addWidget(paidLabel, 0, 1);
  details->addWidget(detailList_, 1, 0);
  details->addWidget(paymentList_, 1, 1);
  // The billed rows take three quarters of the spare width and the payments one.
  details->setColumnStretch(0, 3);
  details->setColumnStretch(1, 1);

  auto* page = new QVBoxLayout(card);
  page->addWidget(listLabel);
  // With 500 pixels to share out, the months get 300 and the details below them 200.
  page->addWidget(list_, 3);
  page->addLayout(details, 2);
  return card;
}

// The page holds the one grid, so the history fills the tab.
QWidget* LedgerCardWindow::historyPage() {
  auto* history = new QWidget;
  auto* page = new QVBoxLayout(history);
  page->addWidget(historyList_);
  return history;
}

// The order of the screen: the buttons, the head, the period, the months,
// then the selected month's rows, the history, and the tabs last (their
// access keys switch them from anywhere).
void LedgerCardWindow::setTabOrderAndNames() {
  list_->setAccessibleName("月別残高");
  detailList_->setAccessibleName("請求明細");
  paymentList_->setAccessibleName("入金");
  historyList_->setAccessibleName("変更履歴");
  tabs_->setObjectName("cardTabs");
  historyList_->setObjectName("historyList");
  statusLabel_->setAccessibleName("状況");
  // The chain follows this list, not the order in which the widgets were created; a new control
  // has to be entered here to get its place.
  QList<QWidget*> order = {closeButton_, exportButton_, printButton_};
  order << codeField_ << nameField_ << kanaField_ << sexField_ << birthdayField_;
  order << fromField_ << toField_ << showButton_ << list_ << detailList_ << paymentList_
        << historyList_ << tabs_;
  // setTabOrder links one pair at a time, so the pairs are set from front to back. The bound i + 1
  // stops at the last pair: sixteen widgets give fifteen links.
  for (int i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

