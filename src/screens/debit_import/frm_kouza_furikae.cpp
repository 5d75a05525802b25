// The window of the debit import: its controls, their layout and the
// commands.

#include "screens/debit_import/frm_kouza_furikae.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "grid/excel_export.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "core/billing_month.h"
#include "platform/platform.h"
#include "platform/remembered_folder.h"
#include "screens/accounts/frm_account_info.h"
#include "screens/common/layout_units.h"
#include "screens/debit_request/debit_request_tab.h"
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
constexpr int kFieldLeft = 1320;

const char kFolderPurpose[] = "debit_result";
const char kFileFilter[] = "すべてのファイル (*)|*|テキストファイル (*.txt)|*.txt";

}  // namespace

FrmKouzaFurikae::FrmKouzaFurikae(QWidget* parent) : QDialog(parent) {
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
    if (month && requestTab_->txtMonth()->text() != EraMonthText(*month)) requestTab_->ShowMonth(*month);
  });
  createControls();
  setupListColumns();
  CenterInnerArea(this, kOpenWidth, kOpenHeight);
  Text1(3)->setText(EraMonthText(QDate::currentDate()));
}

FrmKouzaFurikae::~FrmKouzaFurikae() = default;

void FrmKouzaFurikae::createControls() {
  auto makeButton = [&](const QString& caption, int left, int width) {
    auto* button = new QPushButton(caption, resultPage_);
    button->setAutoDefault(false);  // Enter belongs to the fields
    PlaceInUnits(button, left, kMargin, width, 615);
    return button;
  };
  auto makeField = [&](int index, const QString& caption, int labelLeft, int labelWidth,
                       int fieldLeft, int top, int width) {
    Label1_[index] = new QLabel(caption, resultPage_);
    PlaceInUnits(Label1_[index], labelLeft, top + 60, labelWidth, 255);
    Text1_[index] = new QLineEdit(resultPage_);
    PlaceInUnits(Text1_[index], fieldLeft, top, width, 315);
    Label1_[index]->setBuddy(Text1_[index]);
  };

  cmdClose_ = makeButton("戻る(&R)", kMargin, 1215);
  cmdJob_[4] = makeButton("口座情報(&K)", 6100, 1335);
  cmdJob_[3] = makeButton("Excel保存(&X)", 7500, 1335);
  cmdJob_[1] = makeButton("ファイル選択(&O)", 8900, 1335);
  cmdJob_[0] = makeButton("取込(&I)", 11340, 1335);

  makeField(0, "結果ファイル", 120, 1215, kFieldLeft, 720, 11325);
  Text1_[0]->setReadOnly(true);
  makeField(1, "委託者名", 120, 1215, kFieldLeft, 1140, 5000);
  Text1_[1]->setReadOnly(true);
  makeField(2, "引落日", 6600, 900, 7560, 1140, 1515);
  makeField(3, "請求年月", 120, 1215, kFieldLeft, 1500, 1515);
  UpDown1_ = new UpDownArrows(resultPage_);
  PlaceInUnits(UpDown1_, 2580, 1500, 240, 315);
  UpDown1_->raise();
  UpDown1_->setAccessibleName("請求年月の増減");

  lblTotals_ = new QLabel(resultPage_);
  PlaceInUnits(lblTotals_, 120, 1920, 12500, 255);

  fpsList_ = new ListGrid(resultPage_);
  PlaceInUnits(fpsList_, kGridLeft, kGridTop, 12615, 6135);
  fpsList_->setAccessibleName("口座振替結果一覧");

  // From the top left to the list.
  QWidget* order[] = {cmdClose_, cmdJob_[4], cmdJob_[3], cmdJob_[1], cmdJob_[0], Text1_[0],
                      Text1_[1], Text1_[2],  Text1_[3],  fpsList_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
  for (auto it = cmdJob_.cbegin(); it != cmdJob_.cend(); ++it) {
    const int index = it.key();
    connect(it.value(), &QPushButton::clicked, this, [this, index] { onJobClicked(index); });
  }
  new MonthField(Text1_[3], UpDown1_, MonthField::EnterKey::ConvertsOrWarns, this);
  // After the month field has tidied or stepped the text.
  connect(Text1_[3], &QLineEdit::editingFinished, this, &FrmKouzaFurikae::onMonthMaybeChanged);
  connect(UpDown1_, &UpDownArrows::stepped, this, &FrmKouzaFurikae::onMonthMaybeChanged);
  connect(Text1_[2], &QLineEdit::editingFinished, this, &FrmKouzaFurikae::onDebitDateEdited);
  connect(fpsList_, &ListGrid::editModeChanged, this, &FrmKouzaFurikae::onTickChanged);
}

void FrmKouzaFurikae::resizeEvent(QResizeEvent* event) { QDialog::resizeEvent(event); }

// The result page lays out its controls for its own size.
bool FrmKouzaFurikae::eventFilter(QObject* watched, QEvent* event) {
  if (watched == resultPage_ && event->type() == QEvent::Resize) {
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    FitGridToArea(fpsList_, size, kGridLeft, kGridTop);
    // 口座情報, Excel, file, import from left to right, 60 units apart,
    // import 60 units from the right edge.
    AlignButtonsRight({cmdJob_[0], cmdJob_[1], cmdJob_[3], cmdJob_[4]}, size.width(), kMargin);
  }
  return QDialog::eventFilter(watched, event);
}

bool FrmKouzaFurikae::ImportKouzaFurikae(const QDate& billingMonth) {
  imported_ = false;
  Text1(3)->setText(EraMonthText(billingMonth));
  tabs_->setCurrentWidget(resultPage_);
  exec();
  return imported_;
}

void FrmKouzaFurikae::onJobClicked(int index) {
  // An access key presses a button without moving the focus; take it as a
  // click does, so the fields are tidied before the button reads them.
  cmdJob(index)->setFocus(Qt::ShortcutFocusReason);
  switch (index) {
    case 0:
      ImportTickedRows();
      break;
    case 1:
      chooseFile();
      break;
    case 3:
      ExportListToExcel(*fpsList_, cdlFile_, this);
      break;
    case 4:
      openAccountInfo();
      break;
    default:
      break;
  }
}

// 口座情報 of the selected row's patient.
void FrmKouzaFurikae::openAccountInfo() {
  const int row = fpsList_->activeRow();
  bool isId = false;
  const std::int32_t patientId = GetCellTextByID(*fpsList_, "PAT_ID", row).toInt(&isId);
  if (row < 1 || !isId) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok,
                "口座情報を開く利用者の行を一覧で選んでください。", this);
    return;
  }
  ShowAccountInfo(this, patientId);
}

// The dialog starts at the file shown, else where the last file came from.
void FrmKouzaFurikae::chooseFile() {
  QString start = Text1(0)->text();
  if (start.isEmpty()) start = RememberedFolder(kFolderPurpose);
  const std::optional<QString> path =
      platform().openFileDialog(this, "口座振替結果ファイルを開く", kFileFilter, start);
  if (!path) return;
  RememberFolder(kFolderPurpose, QFileInfo(*path).absolutePath());
  OpenResultFile(*path);
}
