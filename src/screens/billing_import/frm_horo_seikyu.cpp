// The window of the billing import: its controls, their layout, the commands
// and the grid's cell event.

#include "screens/billing_import/frm_horo_seikyu.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <cmath>

#include "grid/excel_export.h"
#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "platform/platform.h"
#include "screens/common/layout_units.h"
#include "screens/common/list_screen.h"
#include "screens/common/month_field.h"
#include "screens/common/up_down_arrows.h"

namespace {

// Positions and sizes are in layout units of 1/1440 inch from the top left
// corner of the window's inner area.
constexpr int kMargin = 60;
constexpr int kGridLeft = 60;
constexpr int kGridTop = 2280;
constexpr int kOpenWidth = 12705;
constexpr int kOpenHeight = 8475;

}  // namespace

FrmHoroSeikyu::FrmHoroSeikyu(QWidget* parent) : QDialog(parent) {
  setWindowTitle("請求額確認・取込");
  setModal(true);
  UseScreenFont(this);
  createControls();
  setupListColumns();
  placeWindow();
  ClearScreen();
}

FrmHoroSeikyu::~FrmHoroSeikyu() = default;

void FrmHoroSeikyu::createControls() {
  auto makeButton = [&](const QString& caption, int left, int width) {
    auto* button = new QPushButton(caption, this);
    button->setAutoDefault(false);  // Enter belongs to the month field
    PlaceInUnits(button, left, kMargin, width, 615);
    return button;
  };
  auto makeField = [&](int index, const QString& caption, int top, int labelWidth, int width) {
    Label1_[index] = new QLabel(caption, this);
    PlaceInUnits(Label1_[index], 120, top + 60, labelWidth, 255);
    Text1_[index] = new QLineEdit(this);
    PlaceInUnits(Text1_[index], 1320, top, width, 315);
    Label1_[index]->setBuddy(Text1_[index]);
  };

  cmdClose_ = makeButton("戻る(&R)", kMargin, 1215);
  cmdJob_[3] = makeButton("Excel保存(&X)", 6300, 1335);
  cmdJob_[2] = makeButton("詳細(&E)", 8820, 1335);
  cmdJob_[2]->setVisible(false);
  cmdJob_[1] = makeButton("検索(&F)", 10140, 1335);
  cmdJob_[0] = makeButton("取込(&I)", 11340, 1335);

  makeField(3, "請求年月", 720, 1215, 1515);
  UpDown1_ = new UpDownArrows(this);
  PlaceInUnits(UpDown1_, 2580, 720, 240, 315);
  UpDown1_->raise();
  UpDown1_->setAccessibleName("請求年月の増減");
  makeField(0, "利用者コード", 1140, 1215, 2115);
  makeField(1, "ふりがな", 1500, 1155, 2115);
  makeField(2, "生年月日", 1860, 1215, 2115);
  Label1_[2]->setVisible(false);
  Text1_[2]->setVisible(false);

  fpsList_ = new ListGrid(this);
  PlaceInUnits(fpsList_, kGridLeft, kGridTop, 12615, 6135);
  fpsList_->setAccessibleName("請求額一覧");

  // From the top left to the list.
  QWidget* order[] = {cmdClose_, cmdJob_[3], cmdJob_[1], cmdJob_[0],
                      Text1_[3], Text1_[0],  Text1_[1],  fpsList_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
  for (auto it = cmdJob_.cbegin(); it != cmdJob_.cend(); ++it) {
    const int index = it.key();
    connect(it.value(), &QPushButton::clicked, this, [this, index] { onJobClicked(index); });
  }
  new MonthField(Text1_[3], UpDown1_, MonthField::EnterKey::ConvertsOrWarns, this);
  connect(fpsList_, &ListGrid::cellPicked, this, &FrmHoroSeikyu::onCellPicked);
}

// The inner area is 12705 x 8475 units, centred on the screen.
void FrmHoroSeikyu::placeWindow() { CenterInnerArea(this, kOpenWidth, kOpenHeight); }

void FrmHoroSeikyu::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int width = event->size().width();
  FitGridToArea(fpsList_, event->size(), kGridLeft, kGridTop);

  // Excel, search, import from left to right, 60 units apart, import 60
  // units from the right edge.
  AlignButtonsRight({cmdJob_[0], cmdJob_[1], cmdJob_[3]}, width, kMargin);
}

void FrmHoroSeikyu::ClearScreen() {
  ClearListScreen(*fpsList_, Text1_, Text1(3));
  searchedMonth_.reset();
}

bool FrmHoroSeikyu::ImportSeikyuInfo(const QDate& targetMonth) {
  imported_ = false;
  Text1(3)->setText(FormatEraMonth(targetMonth.toString("yyyy/MM/dd")));
  SearchSeikyuInfo();
  exec();
  return imported_;
}

void FrmHoroSeikyu::onJobClicked(int index) {
  // An access key presses a button without moving the focus; take it as a
  // click does, so the month field is tidied before the button reads it.
  cmdJob(index)->setFocus(Qt::ShortcutFocusReason);
  switch (index) {
    case 0: {
      const int count = ImportSeikyu();
      if (count > 0)
        ShowMessage(MsgIcon::Information, MsgButtons::Ok,
                    QString::number(count) + "件の請求情報を取り込みました。", this);
      break;
    }
    case 1:
      SearchSeikyuInfo();
      break;
    case 3:
      ExportListToExcel(*fpsList_, cdlFile_, this);
      break;
    default:
      break;
  }
}

void FrmHoroSeikyu::onCellPicked(int col, int row) {
  fpsList_->setCol(col);
  const QString columnId = fpsList_->colId().toUpper();
  if (row <= 0) return;
  if (columnId != "SEIKYU") return;
  const double amount = fpsList_->cellFloat(fpsList_->colFromId("SEIKYU"), row);
  ShowMessage(MsgIcon::None, MsgButtons::Ok,
              QString::number(row) + "行目の請求額" + QString::number(std::llround(amount)) +
                  "の明細を編集します",
              this);
}
