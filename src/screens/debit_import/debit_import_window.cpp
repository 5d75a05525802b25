// The window of the debit import: its controls, their layout and the
// commands.

#include "screens/debit_import/debit_import_window.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "grid/excel_export.h"
#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "platform/platform.h"
#include "platform/remembered_folder.h"
#include "screens/accounts/account_info_dialog.h"
#include "screens/common/layout_units.h"
#include "screens/common/list_screen.h"
#include "screens/debit_import/debit_preview_list.h"
#include "screens/debit_request/debit_request_tab.h"
#include "screens/common/month_field.h"
#include "screens/common/up_down_arrows.h"

namespace {

// Positions and sizes are in layout units of 1/1440 inch from the top left
// corner of the window's inner area.
constexpr int kGridLeft = 60;
constexpr int kGridTop = 2280;
constexpr int kFieldLeft = 1320;

const char kFolderPurpose[] = "debit_result";
const char kFileFilter[] = "すべてのファイル (*)|*|テキストファイル (*.txt)|*.txt";

}  // namespace

DebitImportWindow::DebitImportWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle("口座振替結果取込");
  setModal(true);
  UseScreenFont(this);
  // Two tabs: the result import, as the window was before, and the request.
  tabs_ = new QTabWidget(this);
  resultPage_ = new QWidget;
  requestTab_ = new DebitRequestTab;
  tabs_->addTab(resultPage_, "結果取込(&1)");
  tabs_->addTab(requestTab_, "依頼データ作成(&2)");
  tabs_->setAccessibleName("口座振替");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);
  resultPage_->installEventFilter(this);
  // The request tab takes the month of the result tab when it is opened.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (tabs_->widget(index) != requestTab_) return;
    const std::optional<QDate> month = fieldMonth();
    if (month && requestTab_->monthField()->text() != EraMonthText(*month)) requestTab_->ShowMonth(*month);
  });
  createControls();
  setupListColumns();
  CenterInnerArea(this, kListWindowWidth, kListWindowHeight);
  monthField()->setText(EraMonthText(QDate::currentDate()));
}

DebitImportWindow::~DebitImportWindow() = default;

void DebitImportWindow::createControls() {
  auto makeButton = [&](const QString& caption, int left, int width) {
    auto* button = new QPushButton(caption, resultPage_);
    button->setAutoDefault(false);  // Enter belongs to the fields
    PlaceInUnits(button, left, kWindowMargin, width, 615);
    return button;
  };
  auto makeField = [&](QLabel*& label, QLineEdit*& field, const QString& caption, int labelLeft,
                       int labelWidth, int fieldLeft, int top, int width) {
    label = new QLabel(caption, resultPage_);
    PlaceInUnits(label, labelLeft, top + 60, labelWidth, 255);
    field = new QLineEdit(resultPage_);
    PlaceInUnits(field, fieldLeft, top, width, 315);
    label->setBuddy(field);
  };

  closeButton_ = makeButton("戻る(&R)", kWindowMargin, 1215);
  accountButton_ = makeButton("口座情報(&K)", 6100, 1335);
  exportButton_ = makeButton("Excel保存(&X)", 7500, 1335);
  openFileButton_ = makeButton("ファイル選択(&O)", 8900, 1335);
  importButton_ = makeButton("取込(&I)", 11340, 1335);

  makeField(resultFileLabel_, resultFileField_, "結果ファイル", 120, 1215, kFieldLeft, 720, 11325);
  resultFileField_->setReadOnly(true);
  makeField(consignorLabel_, consignorField_, "委託者名", 120, 1215, kFieldLeft, 1140, 5000);
  consignorField_->setReadOnly(true);
  makeField(debitDateLabel_, debitDateField_, "引落日", 6600, 900, 7560, 1140, 1515);
  makeField(monthLabel_, monthField_, "請求年月", 120, 1215, kFieldLeft, 1500, 1515);
  monthArrows_ = new UpDownArrows(resultPage_);
  PlaceInUnits(monthArrows_, 2580, 1500, 240, 315);
  monthArrows_->raise();
  monthArrows_->setAccessibleName("請求年月の増減");

  totalsLabel_ = new QLabel(resultPage_);
  PlaceInUnits(totalsLabel_, 120, 1920, 12500, 255);

  list_ = new ListGrid(resultPage_);
  PlaceInUnits(list_, kGridLeft, kGridTop, 12615, 6135);
  list_->setAccessibleName("口座振替結果一覧");

  // From the top left to the list.
  QWidget* order[] = {closeButton_, accountButton_, exportButton_, openFileButton_, importButton_, resultFileField_,
                      consignorField_, debitDateField_,  monthField_,  list_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
  // The fields are tidied before a button reads them.
  ConnectJob(importButton_, this, [this] { ImportTickedRows(); });
  ConnectJob(openFileButton_, this, [this] { chooseFile(); });
  ConnectJob(exportButton_, this, [this] { ExportListToExcel(*list_, saveDialog_, this); });
  ConnectJob(accountButton_, this, [this] { openAccountInfo(); });
  new MonthField(monthField_, monthArrows_, MonthField::EnterKey::ConvertsOrWarns, this);
  // After the month field has tidied or stepped the text.
  connect(monthField_, &QLineEdit::editingFinished, this, &DebitImportWindow::onMonthMaybeChanged);
  connect(monthArrows_, &UpDownArrows::stepped, this, &DebitImportWindow::onMonthMaybeChanged);
  connect(debitDateField_, &QLineEdit::editingFinished, this, &DebitImportWindow::onDebitDateEdited);
  connect(list_, &ListGrid::editModeChanged, this, &DebitImportWindow::onTickChanged);
}

void DebitImportWindow::resizeEvent(QResizeEvent* event) { QDialog::resizeEvent(event); }

// The result page lays out its controls for its own size.
bool DebitImportWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == resultPage_ && event->type() == QEvent::Resize) {
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    FitGridToArea(list_, size, kGridLeft, kGridTop);
    // 口座情報, Excel, file, import from left to right, 60 units apart,
    // import 60 units from the right edge.
    AlignButtonsRight({importButton_, openFileButton_, exportButton_, accountButton_}, size.width(), kWindowMargin);
  }
  return QDialog::eventFilter(watched, event);
}

bool DebitImportWindow::ImportDebitResults(const QDate& billingMonth) {
  imported_ = false;
  monthField()->setText(EraMonthText(billingMonth));
  tabs_->setCurrentWidget(resultPage_);
  exec();
  return imported_;
}

// 口座情報 of the selected row's patient.
void DebitImportWindow::openAccountInfo() {
  const int row = list_->activeRow();
  const bool named = row >= 1 && row <= model_->recordCount() && model_->record(row).preview.patient;
  if (!named) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok,
                "口座情報を開く利用者の行を一覧で選んでください。", this);
    return;
  }
  ShowAccountInfo(this, model_->record(row).preview.patient->patientId);
}

// The dialog starts at the file shown, else where the last file came from.
void DebitImportWindow::chooseFile() {
  QString start = resultFileField()->text();
  if (start.isEmpty()) start = RememberedFolder(kFolderPurpose);
  const std::optional<QString> path =
      platform().openFileDialog(this, "口座振替結果ファイルを開く", kFileFilter, start);
  if (!path) return;
  RememberFolder(kFolderPurpose, QFileInfo(*path).absolutePath());
  OpenResultFile(*path);
}
