// The window of the billing import: its controls, their layout, the commands
// and the grid's cell event.

#include "screens/billing_import/billing_import_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <cmath>

#include "grid/excel_export.h"
#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "platform/platform.h"
#include "screens/billing_import/billed_amount_list.h"
#include "screens/common/layout_units.h"
#include "screens/common/list_screen.h"
#include "screens/common/month_field.h"
#include "screens/common/up_down_arrows.h"

namespace {

// Positions and sizes are in layout units of 1/1440 inch from the top left
// corner of the window's inner area.
constexpr int kGridLeft = 60;
// The lowest filter row starts at 1860 and is 315 high, so it ends at 2175 and leaves 105 units
// above the grid.
constexpr int kGridTop = 2280;

}  // namespace

// The order matters: setupListColumns needs the list_ that createControls makes, and placeWindow
// and ClearScreen work on controls that must already exist.
BillingImportWindow::BillingImportWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle("請求額確認・取込");
  setModal(true);
  UseScreenFont(this);
  createControls();
  setupListColumns();
  placeWindow();
  ClearScreen();
}

BillingImportWindow::~BillingImportWindow() = default;

void BillingImportWindow::createControls() {
  auto makeButton = [&](const QString& caption, int left, int width) {
    auto* button = new QPushButton(caption, this);
    button->setAutoDefault(false);  // Enter belongs to the month field
    PlaceInUnits(button, left, kWindowMargin, width, 615);
    return button;
  };
  // Label and field are taken by reference to the member pointers, so each call fills in a pair of
  // members. The label starts 60 units lower but is 60 units shorter: for top 720 both end at
  // 1035.
  auto makeField = [&](QLabel*& label, QLineEdit*& field, const QString& caption, int top,
                       int labelWidth, int width) {
    label = new QLabel(caption, this);
    PlaceInUnits(label, 120, top + 60, labelWidth, 255);
    field = new QLineEdit(this);
    PlaceInUnits(field, 1320, top, width, 315);
    label->setBuddy(field);
  };

  closeButton_ = makeButton("戻る(&R)", kWindowMargin, 1215);
  // The left positions of the export, search and import buttons are only starting values;
  // resizeEvent lines them up again from the right edge.
  exportButton_ = makeButton("Excel保存(&X)", 6300, 1335);
  detailButton_ = makeButton("詳細(&E)", 8820, 1335);
  detailButton_->setVisible(false);
  searchButton_ = makeButton("検索(&F)", 10140, 1335);
  importButton_ = makeButton("取込(&I)", 11340, 1335);

  makeField(monthLabel_, monthField_, "請求年月", 720, 1215, 1515);
  monthArrows_ = new UpDownArrows(this);
  PlaceInUnits(monthArrows_, 2580, 720, 240, 315);
  // The arrows cover 2580 to 2820, inside the month field's 1320 to 2835, so they must stay above
  // it to be seen and clicked.
  monthArrows_->raise();
  monthArrows_->setAccessibleName("請求年月の増減");
  makeField(patientCodeLabel_, patientCodeFilter_, "利用者コード", 1140, 1215, 2115);
  makeField(kanaLabel_, kanaFilter_, "ふりがな", 1500, 1155, 2115);
  makeField(birthDateLabel_, birthDateField_, "生年月日", 1860, 1215, 2115);
  birthDateLabel_->setVisible(false);
  birthDateField_->setVisible(false);

  list_ = new ListGrid(this);
  PlaceInUnits(list_, kGridLeft, kGridTop, 12615, 6135);
  list_->setAccessibleName("請求額一覧");

  // From the top left to the list.
  QWidget* order[] = {closeButton_, exportButton_, searchButton_, importButton_,
                      monthField_, patientCodeFilter_,  kanaFilter_,  list_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // Closing always accepts the dialog; whether anything was imported is told by imported_, not by
  // the dialog's result.
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
  ConnectJob(importButton_, this, [this] { importTickedRows(); });
  ConnectJob(searchButton_, this, [this] { SearchMonth(); });
  ConnectJob(exportButton_, this, [this] { ExportListToExcel(*list_, saveDialog_, this); });
  new MonthField(monthField_, monthArrows_, MonthField::EnterKey::ConvertsOrWarns, this);
  connect(list_, &ListGrid::cellPicked, this, &BillingImportWindow::onCellPicked);
}

// The inner area is 12705 x 8475 units, centred on the screen.
void BillingImportWindow::placeWindow() { CenterInnerArea(this, kListWindowWidth, kListWindowHeight); }

void BillingImportWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int width = event->size().width();
  FitGridToArea(list_, event->size(), kGridLeft, kGridTop);

  // Excel, search, import from left to right, 60 units apart, import 60
  // units from the right edge.
  AlignButtonsRight({importButton_, searchButton_, exportButton_}, width, kWindowMargin);
}

// Forgetting the searched month makes ImportRows refuse until a search succeeds again, so an
// emptied list cannot be imported.
void BillingImportWindow::ClearScreen() {
  ClearListScreen(*list_, {patientCodeFilter_, kanaFilter_, birthDateField_, monthField_}, monthField_);
  searchedMonth_.reset();
}

// The flag is reset first because the same window can be shown more than once. The field must be
// set before SearchMonth, which takes its month from that text. A failed search reports itself and
// the window still opens, with an empty list. During exec, ImportRows sets imported_ once it has
// stored at least one row.
bool BillingImportWindow::ImportMonth(const QDate& targetMonth) {
  imported_ = false;
  monthField()->setText(FormatEraMonth(targetMonth.toString("yyyy/MM/dd")));
  SearchMonth();
  exec();
  return imported_;
}

// 取込: stores the ticked rows and says how many.
void BillingImportWindow::importTickedRows() {
  const int count = ImportRows();
  // Nothing is said for 0 or -1: the user declined or cancelled, or ImportRows has already shown
  // its own message.
  if (count > 0)
    ShowMessage(MsgIcon::Information, MsgButtons::Ok,
                QString::number(count) + "件の請求情報を取り込みました。", this);
}

void BillingImportWindow::onCellPicked(int col, int row) {
  list_->setCol(col);
  // Grid rows count from 1, so with 20 records only rows 1 to 20 have a claim behind them;
  // record() must not be reached for others.
  if (row <= 0 || row > model_->recordCount()) return;
  if (col != BilledAmountListModel::gridColumn(BilledAmountColumn::CareAmount)) return;
  // The amount comes from the claim itself, not from the cell's text. It is shown rounded to a
  // whole number, halves away from zero: 1234.5 appears as 1235.
  const Money amount = model_->record(row).careAmount;
  ShowMessage(MsgIcon::None, MsgButtons::Ok,
              QString::number(row) + "行目の請求額" + QString::number(std::llround(amount.toDouble())) +
                  "の明細を編集します",
              this);
}
