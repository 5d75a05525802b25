// The window of the ledger card: its controls, their layout and its commands.

#include "screens/ledger_card/frm_ledger_card.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "grid/excel_export.h"
#include "grid/list_grid.h"
#include "screens/common/layout_units.h"
#include "screens/common/month_field.h"
#include "screens/common/up_down_arrows.h"

namespace {

constexpr int kOpenWidth = 12705;
constexpr int kOpenHeight = 8475;
constexpr int kButtonWidth = 1335;
constexpr int kButtonHeight = 615;

}  // namespace

void ShowLedgerCard(QWidget* parent, std::int32_t patientId) {
  FrmLedgerCard card(parent);
  if (!card.LoadCard(patientId)) return;
  card.exec();
}

FrmLedgerCard::FrmLedgerCard(QWidget* parent) : QDialog(parent) {
  setWindowTitle("利用者別元帳");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMaximizeButtonHint);
  setModal(true);
  UseScreenFont(this);
  createControls();
  layoutControls();
  setTabOrderAndNames();
  setupListColumns();
  CenterInnerArea(this, kOpenWidth, kOpenHeight);
}

FrmLedgerCard::~FrmLedgerCard() = default;

void FrmLedgerCard::createControls() {
  const int dpiX = logicalDpiX();
  const int dpiY = logicalDpiY();
  auto makeButton = [&](const QString& caption) {
    auto* button = new QPushButton(caption, this);
    // Enter belongs to the month fields and the lists, never to a button.
    button->setAutoDefault(false);
    button->setMinimumSize(LayoutToPixels(kButtonWidth, dpiX), LayoutToPixels(kButtonHeight, dpiY));
    return button;
  };
  cmdClose_ = makeButton("閉じる(&C)");
  cmdJob_[kShow] = makeButton("表示(&S)");
  cmdJob_[kExcel] = makeButton("Excel保存(&X)");
  cmdJob_[kPrint] = makeButton("印刷(&P)");

  for (int index : {kCode, kName, kKana, kSex, kBirthday}) {
    head_[index] = new QLineEdit(this);
    head_[index]->setReadOnly(true);
  }
  const QFontMetrics metrics(font());
  head_[kSex]->setMaximumWidth(metrics.horizontalAdvance("男女") * 2);
  head_[kBirthday]->setMinimumWidth(metrics.horizontalAdvance("0000/00/00") * 3 / 2);

  for (int index : {kFrom, kTo}) {
    // The month box with its arrows over its right end, as on the lists.
    auto* box = new QWidget(this);
    box->setFixedSize(LayoutToPixels(1515, dpiX), LayoutToPixels(315, dpiY));
    Text1_[index] = new QLineEdit(box);
    Text1_[index]->setGeometry(0, 0, box->width(), box->height());
    UpDown1_[index] = new UpDownArrows(box);
    const int arrowsWidth = LayoutToPixels(240, dpiX);
    UpDown1_[index]->setGeometry(box->width() - arrowsWidth, 0, arrowsWidth, box->height());
    UpDown1_[index]->raise();
    auto* field = new MonthField(Text1_[index], UpDown1_[index],
                                 MonthField::EnterKey::ConvertsOrWarns, this);
    field->setOpenEnded(true);
  }

  lblStatus_ = new QLabel(this);
  lblDetail_ = new QLabel("請求明細(&D)", this);
  fpsList_ = new ListGrid(this);
  fpsDetail_ = new ListGrid(this);
  fpsNyukin_ = new ListGrid(this);

  connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);
  for (auto it = cmdJob_.cbegin(); it != cmdJob_.cend(); ++it) {
    const int index = it.key();
    connect(it.value(), &QPushButton::clicked, this, [this, index] { onJobClicked(index); });
  }
}

void FrmLedgerCard::layoutControls() {
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdClose_);
  buttons->addStretch(1);
  buttons->addWidget(cmdJob_[kExcel]);
  buttons->addWidget(cmdJob_[kPrint]);

  auto* head = new QHBoxLayout;
  const QList<std::pair<int, QString>> headLabels = {
      {kCode, "利用者コード"}, {kName, "氏名"}, {kKana, "ふりがな"},
      {kSex, "性別"},         {kBirthday, "生年月日"}};
  for (const auto& [index, caption] : headLabels) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(head_[index]);
    head->addWidget(label);
    head->addWidget(head_[index], index == kName || index == kKana ? 3 : 2);
  }

  auto* period = new QHBoxLayout;
  const QList<std::pair<int, QString>> periodLabels = {{kFrom, "開始月(&F)"}, {kTo, "終了月(&T)"}};
  for (const auto& [index, caption] : periodLabels) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(Text1_[index]);
    // The box sits in a holder with its arrows, where a reader does not look
    // for the label: the label's text is given to it as its name.
    Text1_[index]->setAccessibleName(QString(caption).remove("(&F)").remove("(&T)"));
    period->addWidget(label);
    period->addWidget(Text1_[index]->parentWidget());
  }
  period->addWidget(cmdJob_[kShow]);
  period->addSpacing(LayoutToPixels(240, logicalDpiX()));
  period->addWidget(lblStatus_, 1);

  auto* listLabel = new QLabel("月別残高(&M)", this);
  listLabel->setBuddy(fpsList_);
  lblDetail_->setBuddy(fpsDetail_);
  auto* paidLabel = new QLabel("入金(&N)", this);
  paidLabel->setBuddy(fpsNyukin_);

  auto* details = new QGridLayout;
  details->addWidget(lblDetail_, 0, 0);
  details->addWidget(paidLabel, 0, 1);
  details->addWidget(fpsDetail_, 1, 0);
  details->addWidget(fpsNyukin_, 1, 1);
  details->setColumnStretch(0, 3);
  details->setColumnStretch(1, 1);

  auto* page = new QVBoxLayout(this);
  page->addLayout(buttons);
  page->addLayout(head);
  page->addLayout(period);
  page->addWidget(listLabel);
  page->addWidget(fpsList_, 3);
  page->addLayout(details, 2);
}

// The order of the screen: the buttons, the head, the period, the months,
// then the selected month's rows.
void FrmLedgerCard::setTabOrderAndNames() {
  fpsList_->setAccessibleName("月別残高");
  fpsDetail_->setAccessibleName("請求明細");
  fpsNyukin_->setAccessibleName("入金");
  lblStatus_->setAccessibleName("状況");
  QList<QWidget*> order = {cmdClose_, cmdJob_[kExcel], cmdJob_[kPrint]};
  for (int index : {kCode, kName, kKana, kSex, kBirthday}) order << head_[index];
  order << Text1_[kFrom] << Text1_[kTo] << cmdJob_[kShow] << fpsList_ << fpsDetail_ << fpsNyukin_;
  for (int i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

void FrmLedgerCard::onJobClicked(int index) {
  // An access key presses a button without moving the focus; take it as a
  // click does, so a month field is tidied before the button reads it.
  cmdJob(index)->setFocus(Qt::ShortcutFocusReason);
  switch (index) {
    case kShow:
      ShowPeriod();
      break;
    case kExcel:
      ExportListToExcel(*fpsList_, cdlFile_, this);
      break;
    case kPrint:
      PrintCard();
      break;
    default:
      break;
  }
}
