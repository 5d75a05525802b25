// The window of 帳簿の点検: its controls, the check and the repair.

#include "screens/ledger_check/ledger_check_window.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStringList>
#include <memory>

#include "db/database.h"
#include "db/settings.h"
#include "grid/excel_export.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "ledger/check/ledger_repair.h"
#include "platform/platform.h"
#include "screens/common/background_work.h"
#include "screens/common/layout_units.h"
#include "screens/common/list_screen.h"

namespace {

// Positions and sizes are in layout units of 1/1440 inch from the top left
// corner of the window's inner area.
constexpr int kGridLeft = 60;
// The counts label ends at 1140 + 1080 = 2220, which leaves 60 units above the list. Making the
// label taller means moving this too.
constexpr int kGridTop = 2280;

const QString kCrlf = "\r\n";

}  // namespace

// The controls are made before the window gets its size, because resizeEvent moves the list and
// the buttons without checking that they exist. The columns need list_, so they follow
// createControls.
LedgerCheckWindow::LedgerCheckWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle("帳簿の点検");
  setModal(true);
  UseScreenFont(this);
  createControls();
  setupListColumns();
  CenterInnerArea(this, kListWindowWidth, kListWindowHeight);
  saveDialog_.filter = "Excel ファイル (*.xls)|*.xls";
  saveDialog_.defaultExt = "xls";
}

LedgerCheckWindow::~LedgerCheckWindow() = default;

void LedgerCheckWindow::createControls() {
  auto makeButton = [&](const QString& caption, int left) {
    auto* button = new QPushButton(caption, this);
    // In a dialog a push button is otherwise an auto-default one, and Enter in the folder field
    // would press it. With a repair button here, that must not happen.
    button->setAutoDefault(false);
    PlaceInUnits(button, left, kWindowMargin, kJobButtonWidth, 615);
    return button;
  };
  // 修復 takes R, so closing is Q (and Esc).
  closeButton_ = makeButton("戻る(&Q)", kWindowMargin);
  // The left edge of 0 for this and the next two buttons is a placeholder; resizeEvent lines them
  // up at the right edge.
  exportButton_ = makeButton("Excel保存(&X)", 0);
  checkButton_ = makeButton("点検(&K)", 0);
  repairButton_ = makeButton("修復(&R)", 0);

  backupFolderLabel_ = new QLabel("修復前の値の保存先(&B)", this);
  PlaceInUnits(backupFolderLabel_, 120, 780, 2400, 255);
  backupFolderField_ = new QLineEdit(QDir::toNativeSeparators(ProgramFolder()), this);
  PlaceInUnits(backupFolderField_, 2580, 720, 7000, 315);
  // The buddy makes the label's Alt+B move the focus to the folder field.
  backupFolderLabel_->setBuddy(backupFolderField_);

  breakCountsLabel_ = new QLabel(this);
  PlaceInUnits(breakCountsLabel_, 120, 1140, 12000, 1080);
  breakCountsLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A plain label can't be reached with the keyboard. Selectable text and a focus policy let the
  // counts be tabbed to, read out and copied.
  breakCountsLabel_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  breakCountsLabel_->setFocusPolicy(Qt::StrongFocus);
  breakCountsLabel_->setAccessibleName("規則ごとの件数");

  list_ = new ListGrid(this);
  model_ = new BreakListModel;
  list_->setListModel(model_);
  PlaceInUnits(list_, kGridLeft, kGridTop, 12615, 6135);
  list_->setAccessibleName("食い違いの一覧");

  QWidget* order[] = {closeButton_, exportButton_, checkButton_, repairButton_, backupFolderField_, breakCountsLabel_,
                      list_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
  ConnectJob(checkButton_, this, [this] { CheckLedger(); });
  ConnectJob(repairButton_, this, [this] { RepairLedgerAfterAsking(); });
  ConnectJob(exportButton_, this, [this] { ExportListToExcel(*list_, saveDialog_, this); });
}

void LedgerCheckWindow::setupListColumns() { list_->setColumns(BreakListModel::columns()); }

// The base class handles the event first; then the list and the right-hand buttons are placed from
// the new inner size.
void LedgerCheckWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitGridToArea(list_, event->size(), kGridLeft, kGridTop);
  // Excel, check, repair from left to right at the right edge.
  AlignButtonsRight({repairButton_, checkButton_, exportButton_}, event->size().width(), kWindowMargin);
}

// The window is shown before the check, so the progress dialog and any error message have a
// visible parent. The result is ignored on purpose of the flow: after a failed or cancelled check
// the window still opens, and the check can be run again.
void LedgerCheckWindow::CheckAndShow() {
  show();
  CheckLedger();
  exec();
}

bool LedgerCheckWindow::CheckLedger() {
  std::vector<LedgerBreak> breaks;
  std::map<std::int32_t, PatientLabel> patients;
  try {
    // The work fills the locals through references, and its exceptions come out of this call. No
    // widget is touched inside the work, because widgets belong to the window's thread; the list
    // is filled after it returns.
    RunInBackground(
        this, "帳簿の点検",
        [&](Progress& progress) {
          progress.setText("帳簿を点検しています。");
          // Opened inside the work, so the connection is used and closed where it was made.
          std::unique_ptr<Db> db = OpenWorkDatabase();
          breaks = FindLedgerBreaks(*db, progress);
          // The names are needed only to label breaks, so a ledger without any skips this read.
          if (!breaks.empty()) patients = ReadPatientLabels(*db);
        },
        progressDelayMs_);
  } catch (const WorkCancelled&) {
    return false;  // the list shows the last check
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "帳簿を点検できませんでした。" + kCrlf + FailureReason(error), this);
    return false;
  }
  showBreaks(breaks, patients);
  return true;
}

// Replaces the whole list, so an empty result clears it. CheckLedger and the repair both end here,
// which keeps the list and the counts above it in agreement.
void LedgerCheckWindow::showBreaks(const std::vector<LedgerBreak>& breaks,
                                const std::map<std::int32_t, PatientLabel>& patients) {
  std::vector<BreakListRow> rows;
  rows.reserve(breaks.size());
  for (const LedgerBreak& b : breaks) {
    const auto patient = patients.find(b.patientId);
    // A patient missing from the labels still gets a row, with the id but without code and name.
    rows.push_back({.ledgerBreak = b,
                    .patient = patient != patients.end() ? std::optional(patient->second)
                                                         : std::nullopt});
  }
  {
    RedrawOff redrawOff(*list_);
    model_->setRecords(std::move(rows));
  }
  breakCountsLabel_->setText(LedgerBreakSummary(breaks).join("\n"));
}

// Runs in three steps: plan, ask, repair. The plan serves the question only; RepairLedger is not
// given it, so the closing message takes its figures from the result, not from the plan.
void LedgerCheckWindow::RepairLedgerAfterAsking() {
  // Read once, so the folder named in the question is the one the repair writes to, even if the
  // field changes.
  const QString folder = backupFolderField_->text().trimmed();
  LedgerRepairPlan plan;
  try {
    RunInBackground(
        this, "帳簿の修復",
        [&](Progress& progress) {
          progress.setText("修復する行を調べています。");
          std::unique_ptr<Db> db = OpenWorkDatabase();
          plan = PlanLedgerRepair(*db, progress);
        },
        progressDelayMs_);
  } catch (const WorkCancelled&) {
    return;
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "帳簿を調べられませんでした。" + kCrlf + FailureReason(error), this);
    return;
  }
  if (plan.empty()) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok, "修復する行はありません。", this);
    return;
  }
  // The folder is joined on after the arg calls, so a % in its path can't be taken for a place
  // marker.
  const QString question =
      QString("%1人の利用者の残高の行 %2 行 (うち追加 %3 行) を請求と入金から作り直します。")
          .arg(plan.patientCount())
          .arg(plan.rowCount())
          .arg(plan.addedRowCount()) +
      kCrlf + "変える前の値を次のフォルダに保存します。" + kCrlf + folder + kCrlf +
      "修復しますか？";
  // Any answer but Yes ends here, with the list left as it was.
  if (ShowMessage(MsgIcon::Question, MsgButtons::YesNo, question, this) != MsgAnswer::Yes) return;

  LedgerRepairResult result;
  std::map<std::int32_t, PatientLabel> patients;
  try {
    RunInBackground(
        this, "帳簿の修復",
        [&](Progress& progress) {
          progress.setText("帳簿を修復しています。");
          std::unique_ptr<Db> db = OpenWorkDatabase();
          result = RepairLedger(*db, folder, progress);
          if (!result.remaining.empty()) patients = ReadPatientLabels(*db);
        },
        progressDelayMs_);
  } catch (const RepairBackupError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "修復前の値を保存できないため、修復しませんでした。" + kCrlf + error.path() +
                    kCrlf + error.reason(),
                this);
    return;
  } catch (const WorkCancelled&) {
    return;  // rolled back: the ledger is as it was
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "更新中にエラーが発生しました。帳簿は変わっていません。" + kCrlf +
                    FailureReason(error),
                this);
    return;
  }
  // The repair reports what remains, so the list is brought up to date without a second check.
  showBreaks(result.remaining, patients);
  QString done = QString("%1人の利用者の %2 行を修復しました。")
                     .arg(result.repaired.patientCount())
                     .arg(result.repaired.rowCount());
  // Without a backup path the line is left out of the message.
  if (!result.backupPath.isEmpty())
    done += kCrlf + "修復前の値: " + QDir::toNativeSeparators(result.backupPath);
  // The parentheses are needed: + binds tighter than ?:, and the condition would otherwise take in
  // the text before it. With 3 breaks left the line says 残った食い違い 3 件.
  done += kCrlf + (result.remaining.empty()
                       ? QString("食い違いは残っていません。")
                       : QString("残った食い違い %1 件 (月の1日でない日付の行は修復しません)")
                             .arg(result.remaining.size()));
  ShowMessage(MsgIcon::Information, MsgButtons::Ok, done, this);
}
