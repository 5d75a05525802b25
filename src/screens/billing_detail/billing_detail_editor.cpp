// The window of the billing detail editor: its controls, the buttons 新規,
// 削除 and 登録, the row states kept in the rows' row data, and the close check.

#include "screens/billing_detail/billing_detail_editor.h"

#include <QLabel>
#include <QPushButton>

#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "ledger/closing/ledger_close.h"
#include "platform/platform.h"
#include "platform/quit_signals.h"
#include "screens/common/layout_units.h"

namespace {

constexpr int kWidth = 11265;
constexpr int kHeight = 2625;
// A closed month's editor is taller by the line that says why.
constexpr int kNoticeHeight = 315;

}  // namespace

BillingDetailEditor::BillingDetailEditor(QWidget* parent) : QDialog(parent) {
  setWindowTitle("請求明細入力");
  // A fixed single border with a close box, no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  UseScreenFont(this);
  createControls();
  setupListColumns();
  ClearDetails();
}

BillingDetailEditor::~BillingDetailEditor() = default;

void BillingDetailEditor::createControls() {
  setFixedSize(LayoutToPixels(kWidth, logicalDpiX()), LayoutToPixels(kHeight, logicalDpiY()));

  list_ = new ListGrid(this);
  list_->setAccessibleName("請求明細");
  PlaceInUnits(list_, 60, 60, 9855, 2475);
  auto makeButton = [&](const QString& caption, int top) {
    auto* button = new QPushButton(caption, this);
    PlaceInUnits(button, 10020, top, 1155, 675);
    // Enter on the grid moves down a row; it must not press a button.
    button->setAutoDefault(false);
    return button;
  };
  addButton_ = makeButton("新規(&N)", 60);
  removeButton_ = makeButton("削除(&D)", 900);
  saveButton_ = makeButton("登録(&S)", 1860);
  closedNotice_ = new QLabel(this);
  closedNotice_->setObjectName("closedNotice");
  PlaceInUnits(closedNotice_, 60, kHeight, 9855, 255);
  closedNotice_->hide();
  setTabOrder(list_, addButton_);
  setTabOrder(addButton_, removeButton_);
  setTabOrder(removeButton_, saveButton_);

  // A cell still being edited is kept before any button acts on the rows; an
  // amount the cell cannot take stops the button.
  connect(addButton_, &QPushButton::clicked, this, [this] {
    if (KeepOpenEdit()) AddRow();
  });
  connect(removeButton_, &QPushButton::clicked, this, [this] {
    if (KeepOpenEdit()) RemoveRow();
  });
  connect(saveButton_, &QPushButton::clicked, this, [this] {
    if (!KeepOpenEdit()) return;
    SaveDetails();
    close();
  });
  connect(list_, &ListGrid::editModeChanged, this, &BillingDetailEditor::onEditModeChanged);
  connect(list_, &ListGrid::typedIntoUneditableCell, this, [this] {
    if (monthClosed_) ShowMessage(MsgIcon::Information, MsgButtons::Ok, closedNotice_->text(), this);
  });
}

// A closed month opens read only: its cells are locked (by the model), the
// buttons that change rows are off, and the caption and a line under the
// list say why.
void BillingDetailEditor::showMonthClosed(bool closed) {
  monthClosed_ = closed;
  for (QPushButton* button : {addButton_, removeButton_, saveButton_}) button->setEnabled(!closed);
  closedNotice_->setText(closed ? ClosedMonthNotice(month_) : QString());
  closedNotice_->setVisible(closed);
  setWindowTitle(closed ? "請求明細入力（締め済み）" : "請求明細入力");
  setFixedSize(LayoutToPixels(kWidth, logicalDpiX()),
               LayoutToPixels(kHeight + (closed ? kNoticeHeight : 0), logicalDpiY()));
}

void BillingDetailEditor::setupListColumns() {
  model_ = new BillingDetailModel;
  list_->setListModel(model_);
  list_->setColumns(BillingDetailModel::columns());
}

BillingDetailLine::State BillingDetailEditor::lineState(int row) const {
  return model_->record(row).state;
}

void BillingDetailEditor::ClearDetails() { list_->setMaxRows(0); }

bool BillingDetailEditor::EditDetails() {
  saved_ = false;
  savedBalance_.reset();
  unsaved_ = false;
  if (!loaded_) return false;
  if (list_->maxRows() > 0)
    list_->setActiveCell(BillingDetailModel::gridColumn(BillingDetailColumn::Amount), 1);
  list_->setFocus();
  exec();
  return saved_;
}

// 新規: a row for the month with the provider of the row under the cursor,
// the cursor on its amount.
void BillingDetailEditor::AddRow() {
  ListGrid& grid = *list_;
  BillingDetailLine line;
  line.state = BillingDetailLine::Added;
  line.stored.claimMonth = month_;
  const int cursorRow = grid.activeRow();
  if (cursorRow >= 1 && cursorRow <= model_->recordCount()) {
    // The provider as the cursor's row shows it: typed into an added row, it
    // is what that row would store.
    line.stored.providerId = model_->text(cursorRow, BillingDetailColumn::ProviderId);
    line.stored.providerName = model_->record(cursorRow).stored.providerName;
  }
  const int newRow = model_->appendRecord(line);
  grid.setActiveCell(BillingDetailModel::gridColumn(BillingDetailColumn::Amount), newRow);
  grid.setFocus();
  unsaved_ = true;
}

// 削除, without asking: a row never stored leaves the grid, a stored one is
// hidden and deleted when the rows are saved.
void BillingDetailEditor::RemoveRow() {
  ListGrid& grid = *list_;
  const int row = grid.activeRow();
  if (row < 1 || row > grid.maxRows()) return;
  grid.setRow(row);
  if (grid.rowHidden()) return;

  if (model_->record(row).state == BillingDetailLine::Added) {
    model_->removeRecord(row);
  } else {
    // The grid moves the cursor off the hidden row to the nearest shown one.
    grid.setRowHidden(true);
    model_->record(row).state = BillingDetailLine::Removed;
  }
  unsaved_ = true;
}

void BillingDetailEditor::onEditModeChanged(int /*col*/, int row, int mode, bool changed) {
  if (mode != 0 || !changed) return;
  BillingDetailLine& line = model_->record(row);
  if (line.state != BillingDetailLine::Added) line.state = BillingDetailLine::Changed;
  // Typed changes count as unsaved too, so closing asks before they are lost.
  unsaved_ = true;
}

void BillingDetailEditor::reject() {
  if (MayClose()) QDialog::reject();
}

// Keeps what an open cell editor holds; an amount the cell refuses stays in
// the editor and the user is told what the cell takes.
bool BillingDetailEditor::KeepOpenEdit() {
  if (list_->commitOpenEditor()) return true;
  ShowMessage(MsgIcon::Warning, MsgButtons::Ok, list_->openEditorRefusal(), this);
  return false;
}

bool BillingDetailEditor::MayClose() {
  if (QuittingOnSignal()) {
    // Nobody confirmed the changes with 登録, and nobody is there to ask.
    const bool typingRefused = !list_->commitOpenEditor();
    if (unsaved_ || typingRefused)
      ReportNotStoredOnQuit("請求明細の変更 (利用者ID " + QString::number(patientId_) + "、" +
                            EraMonthText(month_) + ") は登録されていないため保存していません。");
    return true;
  }
  if (!KeepOpenEdit()) return false;
  if (!unsaved_) return true;
  const MsgAnswer answer = ShowMessage(MsgIcon::Question, MsgButtons::YesNoCancel,
                                       "変更が保存されていません。\r\n保存しますか？", this);
  if (answer == MsgAnswer::No) return true;
  if (answer != MsgAnswer::Yes) return false;
  if (SaveDetails()) return true;
  return ShowMessage(MsgIcon::Warning, MsgButtons::YesNo,
                     "変更が保存されませんでした。\r\nこのまま閉じてよろしいですか？",
                     this) == MsgAnswer::Yes;
}
