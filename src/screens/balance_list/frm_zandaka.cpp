// The window of the balance list: its controls, their layout, the buttons
// and the month field.

#include "screens/balance_list/frm_zandaka.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include "grid/excel_export.h"
#include "grid/list_grid.h"
#include "ledger/billing_month.h"
#include "screens/billing_import/frm_horo_seikyu.h"
#include "screens/common/month_field.h"
#include "screens/common/up_down_arrows.h"

namespace {

// Positions and sizes are in layout units of 1/1440 inch from the top left
// corner of the window's inner area.
constexpr int kUnitsPerInch = 1440;
constexpr int kMargin = 60;
constexpr int kJobButtonWidth = 1335;
constexpr int kGridLeft = 60;
constexpr int kGridTop = 2280;
constexpr int kRestoredWidth = 12705;
constexpr int kRestoredHeight = 8475;

int toPixels(int units, int dpi) { return qRound(double(units) * dpi / kUnitsPerInch); }

}  // namespace

FrmZandaka::FrmZandaka(QWidget* parent) : QWidget(parent) {
  setWindowTitle("請求残高一覧");
  QFont smallFont = font();
  smallFont.setPointSize(9);
  setFont(smallFont);
  createControls();
  setupListColumns();
  placeRestoredWindow();
  ClearScreen();
  LoadZandakaList();
}

FrmZandaka::~FrmZandaka() = default;

void FrmZandaka::createControls() {
  const int dpiX = logicalDpiX();
  const int dpiY = logicalDpiY();
  auto place = [dpiX, dpiY](QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(toPixels(left, dpiX), toPixels(top, dpiY), toPixels(width, dpiX),
                        toPixels(height, dpiY));
  };
  auto makeButton = [&](const QString& caption, int left, int width) {
    auto* button = new QPushButton(caption, this);
    place(button, left, kMargin, width, 615);
    return button;
  };
  auto makeLabel = [&](int index, const QString& caption, int top, int width) {
    Label1_[index] = new QLabel(caption, this);
    place(Label1_[index], 120, top, width, 255);
  };
  auto makeTextBox = [&](int index, int top, int width) {
    Text1_[index] = new QLineEdit(this);
    place(Text1_[index], 1320, top, width, 315);
  };

  cmdClose_ = makeButton("終了(&Q)", kMargin, 1215);
  // The job buttons get their left edges from the window's width on resize.
  cmdJob_[3] = makeButton("Excel保存(&X)", 0, kJobButtonWidth);
  cmdJob_[4] = makeButton("ホロネア取込(&I)", 0, kJobButtonWidth);
  cmdJob_[1] = makeButton("検索(&F)", 0, kJobButtonWidth);

  makeLabel(3, "請求年月", 780, 1215);
  makeTextBox(3, 720, 1515);
  UpDown1_ = new UpDownArrows(this);
  place(UpDown1_, 2580, 720, 240, 315);
  UpDown1_->raise();
  makeLabel(0, "利用者コード", 1200, 1215);
  makeTextBox(0, 1140, 2115);
  makeLabel(1, "ふりがな", 1560, 1155);
  makeTextBox(1, 1500, 2115);

  chkShow0_ = new QCheckBox("金額が0の行は表示しない", this);
  place(chkShow0_, 120, 1920, 2415, 255);
  chkShow0_->setChecked(true);

  fpsList_ = new ListGrid(this);
  place(fpsList_, kGridLeft, kGridTop, 12615, 6135);

  connect(cmdClose_, &QPushButton::clicked, this, &QWidget::close);
  for (auto it = cmdJob_.cbegin(); it != cmdJob_.cend(); ++it) {
    const int index = it.key();
    connect(it.value(), &QPushButton::clicked, this, [this, index] { onJobClicked(index); });
  }
  new MonthField(Text1_[3], UpDown1_, MonthField::EnterKey::Ignored, this);
  connect(chkShow0_, &QCheckBox::clicked, this, &FrmZandaka::onShowZeroClicked);
  connect(fpsList_, &ListGrid::editModeChanged, this, &FrmZandaka::onEditModeChanged);
}

// Restored, the window's inner area is 12705 x 8475 units, centred on the
// screen; start-up shows it maximised.
void FrmZandaka::placeRestoredWindow() {
  QRect area(0, 0, toPixels(kRestoredWidth, logicalDpiX()),
             toPixels(kRestoredHeight, logicalDpiY()));
  if (QScreen* screen = this->screen()) area.moveCenter(screen->availableGeometry().center());
  setGeometry(area);
}

void FrmZandaka::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int dpiX = logicalDpiX();
  const int dpiY = logicalDpiY();
  const int width = event->size().width();
  const int height = event->size().height();

  // The grid keeps 60-unit margins right and bottom; a window too small for a
  // positive size leaves it as it was.
  const int gridWidth = width - 2 * toPixels(kGridLeft, dpiX);
  const int gridHeight = height - toPixels(kGridTop, dpiY) - toPixels(kGridLeft, dpiY);
  if (gridWidth > 0) fpsList_->resize(gridWidth, fpsList_->height());
  if (gridHeight > 0) fpsList_->resize(fpsList_->width(), gridHeight);

  // Excel, import, search from left to right, 60 units apart, search 60 units
  // from the right edge.
  const int step = toPixels(kJobButtonWidth, dpiX) + toPixels(kMargin, dpiX);
  cmdJob_[1]->move(width - toPixels(kMargin, dpiX) - cmdJob_[1]->width(), cmdJob_[1]->y());
  cmdJob_[4]->move(width - 2 * step, cmdJob_[4]->y());
  cmdJob_[3]->move(width - 3 * step, cmdJob_[3]->y());
}

void FrmZandaka::ClearScreen() {
  fpsList_->setMaxRows(0);
  // Start the next list with its first row as the current one.
  fpsList_->setRow(1);
  for (QLineEdit* textBox : std::as_const(Text1_)) textBox->clear();
  Text1(3)->setText(FormatEraMonth(QDate::currentDate().toString("yyyy/MM/dd")));
}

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
