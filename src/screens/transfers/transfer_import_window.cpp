// The window of 振込入金: its controls, the file, the proposals, the ticks,
// the hand assignment and the import.

#include "screens/transfers/transfer_import_window.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <memory>

#include "core/bank_kana.h"
#include "core/billing_month.h"
#include "db/database.h"
#include "grid/list_grid.h"
#include "ledger/transfers/transfer_csv.h"
#include "ledger/transfers/transfer_store.h"
#include "platform/platform.h"
#include "platform/remembered_folder.h"
#include "screens/common/background_work.h"
#include "screens/common/layout_units.h"
#include "screens/common/list_screen.h"
#include "screens/common/month_field.h"
#include "screens/common/up_down_arrows.h"
#include "screens/transfers/csv_mapping_dialog.h"
#include "screens/transfers/transfer_list.h"

namespace {

// Positions here are layout units, turned into pixels by PlaceInUnits and LayoutToPixels, so they
// follow the screen's resolution.
constexpr int kTransferGridLeft = 60;
constexpr int kMatchedTop = 2280;
constexpr int kFieldsLeft = 1320;

// The key under which the last used folder is remembered; reading and writing it must use the same
// one.
const char kTransferFolderPurpose[] = "transfers";
const char kTransferFileFilter[] =
    "すべてのファイル (*)|*|テキストファイル (*.txt)|*.txt|CSVファイル (*.csv)|*.csv";

}  // namespace

// The controls must exist before the event filter is installed, since the filter moves them on
// every resize. The month set last is only a default, which ImportTransfersOfMonth replaces.
TransferImportWindow::TransferImportWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle("振込入金");
  setModal(true);
  UseScreenFont(this);
  createControls();
  installEventFilter(this);
  CenterInnerArea(this, kListWindowWidth, kListWindowHeight);
  monthField_->setText(EraMonthText(QDate::currentDate()));
}

TransferImportWindow::~TransferImportWindow() = default;

// Builds the controls, the two lists with their models, the tab order and the connections. A left
// or top of 0 is provisional: eventFilter gives those controls their real place from the window's
// size.
void TransferImportWindow::createControls() {
  auto makeButton = [&](const QString& caption, int left, int top, int width, const char* name) {
    auto* button = new QPushButton(caption, this);
    button->setAutoDefault(false);  // Enter belongs to the fields
    button->setObjectName(name);
    PlaceInUnits(button, left, top, width, 615);
    return button;
  };
  // The buddy link gives the label's shortcut key its target, and eventFilter also uses it to find
  // the search field's label, which no member keeps.
  auto makeField = [&](const QString& caption, int labelLeft, int labelWidth, int left, int top,
                       int width, const char* name) {
    auto* label = new QLabel(caption, this);
    PlaceInUnits(label, labelLeft, top + 60, labelWidth, 255);
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    PlaceInUnits(field, left, top, width, 315);
    label->setBuddy(field);
    return field;
  };
  closeButton_ = makeButton("戻る(&R)", kWindowMargin, kWindowMargin, 1215, "closeButton");
  namesButton_ = makeButton("振込名義(&N)...", 0, kWindowMargin, kJobButtonWidth, "namesButton");
  openFileButton_ = makeButton("ファイル選択(&O)", 0, kWindowMargin, kJobButtonWidth, "openFileButton");
  importButton_ = makeButton("取込(&I)", 0, kWindowMargin, kJobButtonWidth, "importButton");

  fileField_ = makeField("ファイル", 120, 1215, kFieldsLeft, 720, 11325, "fileField");
  fileField_->setReadOnly(true);
  accountField_ = makeField("入金口座", 120, 1215, kFieldsLeft, 1140, 6000, "accountField");
  accountField_->setReadOnly(true);
  periodField_ = makeField("期間", 7500, 700, 8200, 1140, 3000, "periodField");
  periodField_->setReadOnly(true);
  monthField_ = makeField("請求年月", 120, 1215, kFieldsLeft, 1500, 1515, "monthField");
  monthArrows_ = new UpDownArrows(this);
  PlaceInUnits(monthArrows_, 2580, 1500, 240, 315);
  // The arrows lie inside the month field, which spans 1320 to 2835 while they span 2580 to 2820,
  // so they have to be stacked above it.
  monthArrows_->raise();
  monthArrows_->setAccessibleName("請求年月の増減");
  totalsLabel_ = new QLabel(this);
  totalsLabel_->setObjectName("totalsLabel");
  PlaceInUnits(totalsLabel_, 120, 1920, 12500, 255);

  matched_ = new ListGrid(this);
  matched_->setObjectName("matchedList");
  matched_->setAccessibleName("照合した振込");
  unmatchedLabel_ = new QLabel("未照合の振込", this);
  unmatched_ = new ListGrid(this);
  unmatched_->setObjectName("unmatchedList");
  unmatched_->setAccessibleName("未照合の振込");
  unmatchedLabel_->setBuddy(unmatched_);
  searchField_ = makeField("利用者（コード・カナ）", 120, 2200, 2400, 0, 2500, "searchField");
  assignButton_ = makeButton("利用者を指定(&S)", 5000, 0, 1800, "assignButton");

  matchedModel_ = new TransferListModel;
  matched_->setListModel(matchedModel_);
  matched_->setColumns(TransferListModel::columns());
  unmatchedModel_ = new TransferListModel;
  unmatched_->setListModel(unmatchedModel_);
  unmatched_->setColumns(TransferListModel::columns());

  QWidget* order[] = {closeButton_, namesButton_, openFileButton_, importButton_, fileField_,
                      accountField_, periodField_, monthField_, matched_, unmatched_,
                      searchField_, assignButton_};
  // setTabOrder links two widgets at a time, so the order is built as a chain of neighbours; a new
  // control belongs in the array at its place.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
  ConnectJob(importButton_, this, [this] { ImportTickedRows(); });
  ConnectJob(openFileButton_, this, [this] { chooseFile(); });
  ConnectJob(namesButton_, this, [this] { ShowRememberedNames(); });
  ConnectJob(assignButton_, this, [this] { AssignSelectedUnmatched(); });
  new MonthField(monthField_, monthArrows_, MonthField::EnterKey::ConvertsOrWarns, this);
  // Leaving the field without a new month must not rebuild the lists, since that would drop ticks
  // and hand assignments. An unreadable month leaves them alone too.
  const auto monthChanged = [this] {
    if (file_ && fieldMonth() && *fieldMonth() != previewMonth_) RefreshProposals();
  };
  connect(monthField_, &QLineEdit::editingFinished, this, monthChanged);
  connect(monthArrows_, &UpDownArrows::stepped, this, monthChanged);
  connect(matched_, &ListGrid::editModeChanged, this, [this](int col, int row, int mode, bool changed) {
    onTickChanged(matchedModel_, col, row, mode, changed);
  });
  connect(unmatched_, &ListGrid::editModeChanged, this, [this](int col, int row, int mode, bool changed) {
    onTickChanged(unmatchedModel_, col, row, mode, changed);
  });
}

// The matched list takes the upper part of the room below the fields, the
// unmatched one and its search row the rest.
bool TransferImportWindow::eventFilter(QObject* watched, QEvent* event) {
  // With a room of 500 pixels and a row of 40, the matched list gets 300 and the unmatched one
  // 180, ending 20 above the search row. The two rows taken off the room leave space for the
  // unmatched label and the search row.
  if (watched == this && event->type() == QEvent::Resize) {
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    const int dpi = logicalDpiY();
    const int margin = LayoutToPixels(kTransferGridLeft, logicalDpiX());
    const int top = LayoutToPixels(kMatchedTop, dpi);
    const int row = LayoutToPixels(400, dpi);
    const int room = size.height() - top - margin - 2 * row;
    const int width = size.width() - 2 * margin;
    // A window too small for the lists keeps their last geometry, as negative sizes would make no
    // sense; the buttons are still aligned.
    if (room > 0 && width > 0) {
      const int upper = room * 3 / 5;
      matched_->setGeometry(margin, top, width, upper);
      unmatchedLabel_->setGeometry(LayoutToPixels(120, logicalDpiX()), top + upper + row / 4, width, row / 2);
      unmatched_->setGeometry(margin, top + upper + row, width, room - upper - row / 2);
      const int searchTop = size.height() - margin - row;
      searchField_->move(searchField_->x(), searchTop);
      // The button is 615 units high and the field 315, so starting 150 higher centres it on the
      // field.
      assignButton_->move(assignButton_->x(), searchTop - LayoutToPixels(150, dpi));
      // The 60 units repeat the label offset of makeField and must change together with it.
      for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy() == searchField_) label->move(label->x(), searchTop + LayoutToPixels(60, dpi));
    }
    AlignButtonsRight({importButton_, openFileButton_, namesButton_}, size.width(), kWindowMargin);
  }
  return QDialog::eventFilter(watched, event);
}

// Runs the window modally and tells whether at least one import succeeded while it was open. The
// flag is cleared first so that an earlier run does not count, and exec()'s own result is not used
// because closing always accepts.
bool TransferImportWindow::ImportTransfersOfMonth(const QDate& billingMonth) {
  imported_ = false;
  monthField_->setText(EraMonthText(billingMonth));
  exec();
  return imported_;
}

// The month is parsed from the text at each call, so it can differ from previewMonth_, the month
// the shown proposals were made for.
std::optional<QDate> TransferImportWindow::fieldMonth() const {
  const QDate month = ToMonthStart(monthField_->text());
  if (!month.isValid()) return std::nullopt;
  return month;
}

void TransferImportWindow::chooseFile() {
  // The dialog starts at the open file, or at the remembered folder when none is open.
  QString start = fileField_->text();
  if (start.isEmpty()) start = RememberedFolder(kTransferFolderPurpose);
  const std::optional<QString> path =
      platform().openFileDialog(this, "振込入金のファイルを開く", kTransferFileFilter, start);
  if (!path) return;
  RememberFolder(kTransferFolderPurpose, QFileInfo(*path).absolutePath());
  OpenTransferFile(*path);
}

// A CSV of a layout without a mapping opens the mapping first.
std::optional<TransferFile> TransferImportWindow::readFile(const QString& path) {
  // Yields nothing either after an error message or when the user cancels the mapping, which needs
  // no message. Callers therefore need not report the failure again.
  QFile input(path);
  if (!input.open(QIODevice::ReadOnly)) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "ファイルを開けませんでした。\r\nファイル: " + path + "\r\n理由: " + input.errorString(), this);
    return std::nullopt;
  }
  const QByteArray bytes = input.readAll();
  try {
    // The content decides the format, not the file name's extension. A Zengin file needs no
    // mapping, so the database is opened only for a CSV.
    if (IsZenginTransferFile(bytes)) return ReadTransferFile(bytes);
    const QList<QStringList> rows = CsvRows(DecodeCsvText(bytes));
    std::unique_ptr<Db> db = OpenWorkDatabase();
    std::optional<TransferCsvMapping> mapping = ReadCsvMapping(*db, CsvLayoutKey(rows));
    if (!mapping) {
      mapping = AskCsvMapping(this, rows);
      if (!mapping) return std::nullopt;
      // Stored before the file is read with it, so the next file of this layout finds its mapping
      // and skips the dialog.
      WriteCsvMapping(*db, *mapping);
    }
    return ReadTransferCsv(bytes, *mapping);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "振込入金のファイルとして読めません。何も取り込んでいません。\r\n" + FailureReason(error) +
                    "\r\nファイル: " + path,
                this);
    return std::nullopt;
  }
}

// Replaces the open file. The old file and ledger are dropped even when the new file could not be
// read, so rows of one file can't be imported under another's name. True means that the file was
// read; the proposals may still be lacking if the month or the ledger could not be read.
bool TransferImportWindow::OpenTransferFile(const QString& path) {
  std::optional<TransferFile> read = readFile(path);
  file_.reset();
  ledger_.reset();
  matched_->setMaxRows(0);
  unmatched_->setMaxRows(0);
  if (!read) {
    fileField_->clear();
    accountField_->clear();
    periodField_->clear();
    updateTotals();
    return false;
  }
  file_ = std::move(read);
  fileField_->setText(path);
  const TransferAccount& a = file_->account;
  // The five-argument arg() fills all places in one pass, so a percent sign in a name is not taken
  // for a place. simplified() closes the gaps that empty parts leave.
  accountField_->setText(QString("%1 %2 %3 %4 %5").arg(a.bankCode, a.bankName, a.branchName,
                                                         a.accountNumber, a.accountName).simplified());
  periodField_->setText(file_->from.toString("yyyy/MM/dd") + "～" + file_->to.toString("yyyy/MM/dd"));
  RefreshProposals();
  return true;
}

// Reads the ledger afresh and proposes again for the whole file, which discards ticks, hand
// assignments and answers given so far. Without a file or a valid month it does nothing.
void TransferImportWindow::RefreshProposals() {
  const std::optional<QDate> month = fieldMonth();
  if (!file_ || !month) return;
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    ledger_ = TransferLedger::Read(*db, *month, file_->account, file_->from, file_->to);
  } catch (const LedgerError& error) {
    // On failure the previous ledger, lists and previewMonth_ all stay, so they still belong
    // together, and ImportTickedRows goes on refusing a month that differs from them.
    ShowMessage(MsgIcon::Error, MsgButtons::Ok, "帳簿を読めませんでした。\r\n" + FailureReason(error), this);
    return;
  }
  previewMonth_ = *month;
  showProposals(ProposeTransfers(file_->transfers, *ledger_));
}

void TransferImportWindow::showProposals(const QList<TransferProposal>& proposals) {
  std::vector<TransferLine> matched, unmatched;
  // The index i is kept in each line because the lists split the proposals and lose their order;
  // ImportTickedRows hands it on to name the transfer within the file's list.
  for (int i = 0; i < proposals.size(); ++i)
    (proposals[i].patient ? matched : unmatched).push_back({i, proposals[i], std::nullopt, false});
  matchedModel_->setRecords(std::move(matched));
  unmatchedModel_->setRecords(std::move(unmatched));
  updateTotals();
}

// Decides whether a fresh tick may stand and, for a patient with a payment already registered, how
// the amount is to be booked. Both lists share it, each passing its own model.
void TransferImportWindow::onTickChanged(TransferListModel* model, int col, int row, int mode,
                                         bool changed) {
  if (mode != 0 || !changed || col != TransferListModel::gridColumn(TransferColumn::Tick)) return;
  // Grid rows count from 1, so row 0 and rows past the last record have no line to look up.
  if (row < 1 || row > model->recordCount()) return;
  TransferLine& line = model->record(row);
  const TransferProposal& p = line.proposal;
  if (!model->isTicked(row)) {
    // Forgetting the answer on untick makes a later tick ask again.
    line.adding.reset();
  } else if (p.action == TransferAction::AlreadyPaid) {
    // With 3,000 paid and a transfer of 5,000, Yes replaces and leaves 5,000, while No adds and
    // gives 8,000. The choice is kept in line.adding until the import; cancelling takes the tick
    // back.
    const MsgAnswer answer = ShowMessage(
        MsgIcon::Question, MsgButtons::YesNoCancel,
        "この利用者には" + EraMonthText(previewMonth_) + "分の入金 " + YenText(p.patient->paid) +
            " が登録されています。\r\n"
            "はい: 振込金額で置き換える\r\n"
            "いいえ: 振込金額を加算する（入金額 " + YenText(p.patient->paid + p.transfer.amount) + "）\r\n"
            "キャンセル: 取り込まない",
        this);
    if (answer == MsgAnswer::Yes) line.adding = false;
    else if (answer == MsgAnswer::No) line.adding = true;
    else model->setTicked(row, false);
  } else if (p.action != TransferAction::Import) {
    // Only Import and AlreadyPaid rows may keep a tick; the others lose it before the message
    // explains why.
    model->setTicked(row, false);
    ShowMessage(MsgIcon::Information, MsgButtons::Ok,
                TransferActionText(p.action) + "の行は取り込めません。", this);
  }
  model->showAction(row);
  updateTotals();
}

void TransferImportWindow::updateTotals() {
  int ticked = 0;
  Money total;
  for (TransferListModel* model : {matchedModel_, unmatchedModel_})
    for (int row = 1; row <= model->recordCount(); ++row)
      if (model->isTicked(row)) ++ticked, total += model->record(row).proposal.transfer.amount;
  totalsLabel_->setText(QString("照合 %1件　未照合 %2件　取込 %3件 %4")
                            .arg(matchedModel_->recordCount())
                            .arg(unmatchedModel_->recordCount())
                            .arg(ticked)
                            .arg(YenText(total)));
}

// The patient the search field names: a code, or kana that fits one.
const TransferPatientState* TransferImportWindow::searchedPatient() {
  // A code match wins over kana. Otherwise the kana must begin with the text, both compared as
  // PayerNameKey forms, and exactly one patient must fit. An empty field or a missing ledger gives
  // null without a message. The result points to the ledger's patient, so don't keep it across
  // RefreshProposals, which replaces the ledger.
  const QString text = searchField_->text().trimmed();
  if (text.isEmpty() || !ledger_) return nullptr;
  if (const TransferPatientState* byCode = ledger_->findByCode(text)) return byCode;
  const QString key = PayerNameKey(text);
  QList<const TransferPatientState*> found;
  for (const TransferPatientState& p : ledger_->patients())
    if (!key.isEmpty() && PayerNameKey(p.kana).startsWith(key)) found << &p;
  if (found.size() == 1) return found.first();
  QStringList names;
  // At most ten names are listed while the message gives the full count: 23 hits show ten names
  // and the number 23.
  for (const TransferPatientState* p : found.mid(0, 10)) names << p->code + " " + p->familyName + " " + p->firstName;
  ShowMessage(MsgIcon::Information, MsgButtons::Ok,
              found.isEmpty() ? "「" + text + "」に当たる利用者がいません。"
                              : QString("「%1」に当たる利用者が%2名います。コードで指定してください。\r\n%3")
                                    .arg(text).arg(found.size()).arg(names.join("\r\n")),
              this);
  return nullptr;
}

// Moves the selected unmatched transfer to the matched list with a new proposal for the searched
// patient. Nothing is written to the database here; that waits for the import.
bool TransferImportWindow::AssignSelectedUnmatched() {
  const int row = unmatched_->activeRow();
  if (row < 1 || row > unmatchedModel_->recordCount()) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok, "利用者を指定する振込を未照合の一覧で選んでください。", this);
    return false;
  }
  const TransferPatientState* patient = searchedPatient();
  if (!patient) return false;
  // A copy, because removeRecord below takes the original out of its model. The copy keeps the
  // index, so the line still names the same transfer of the file.
  TransferLine line = unmatchedModel_->record(row);
  if (line.proposal.action == TransferAction::AlreadyImported) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok, "取込済の振込です。", this);
    return false;
  }
  line.proposal = AssignTransfer(line.proposal.transfer, *patient, *ledger_);
  // The answer only marks the line; the name goes into the import plan with the row, so an
  // assignment that is never imported passes nothing on.
  line.remember = ShowMessage(MsgIcon::Question, MsgButtons::YesNo,
                              "振込依頼人「" + line.proposal.transfer.payerName + "」を" +
                                  patient->familyName + " " + patient->firstName +
                                  "さんの振込名義として登録し、次回から照合に使いますか？",
                              this) == MsgAnswer::Yes;
  unmatchedModel_->removeRecord(row);
  const int added = matchedModel_->appendRecord(line);
  // Puts the cursor on the tick of the moved row, ready for the next step.
  matched_->setActiveCell(TransferListModel::gridColumn(TransferColumn::Tick), added);
  updateTotals();
  return true;
}

// Names matched by kana alone are offered for remembering when imported.
void TransferImportWindow::askToRememberNames() {
  // Rows are collected first so that one question covers them all. Lines already marked through a
  // hand assignment are left out, as are rows without a tick.
  QList<int> byName;
  for (int row = 1; row <= matchedModel_->recordCount(); ++row) {
    const TransferLine& line = matchedModel_->record(row);
    const TransferEvidence e = line.proposal.evidence;
    if (matchedModel_->isTicked(row) && !line.remember &&
        (e == TransferEvidence::Name || e == TransferEvidence::NameAndAmount))
      byName << row;
  }
  if (byName.isEmpty()) return;
  if (ShowMessage(MsgIcon::Question, MsgButtons::YesNo,
                  QString("名義で照合した%1件の振込依頼人を、それぞれの利用者の振込名義として登録しますか？")
                      .arg(byName.size()),
                  this) != MsgAnswer::Yes)
    return;
  for (int row : byName) matchedModel_->record(row).remember = true;
}

// Returns the number of transfers imported, 0 when nothing was done or the user declined or
// cancelled, and -1 when the import failed.
int TransferImportWindow::ImportTickedRows() {
  const std::optional<QDate> month = fieldMonth();
  if (!file_ || !month) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok, "取り込む行がありません。", this);
    return 0;
  }
  // The proposals and the answers about earlier payments hold only for the month they were made
  // for. Stopping here lets the user check the new list before anything is booked.
  if (*month != previewMonth_) {
    RefreshProposals();
    ShowMessage(MsgIcon::Information, MsgButtons::Ok,
                "請求年月が変わったので、一覧を読み直しました。確かめてから取り込んでください。", this);
    return 0;
  }
  // Has to come before the plan is built, since the plan copies each line's remember mark.
  askToRememberNames();
  TransferImportPlan plan{*month, file_->account, file_->from, file_->to, file_->transfers, {},
                          QFileInfo(fileField_->text()).fileName()};
  Money total;
  for (TransferListModel* model : {matchedModel_, unmatchedModel_})
    for (int row = 1; row <= model->recordCount(); ++row) {
      const TransferLine& line = model->record(row);
      // A ticked row without a patient has nobody to book the payment to, so it is passed over and
      // counts neither in the number nor in the sum.
      if (!model->isTicked(row) || !line.proposal.patient) continue;
      // line.adding holds a value only after the question about an earlier payment; rows never
      // asked go in as adding.
      plan.ticked << TransferImportPlan::Row{line.index, line.proposal.patient->patientId,
                                             line.proposal.action, line.adding.value_or(true),
                                             line.remember};
      total += line.proposal.transfer.amount;
    }
  if (plan.ticked.isEmpty()) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok, "取り込む行がありません。", this);
    return 0;
  }
  const QString question = QString("%1件（合計 %2）を%3分の入金として取り込みますか？")
                               .arg(plan.ticked.size()).arg(YenText(total)).arg(EraMonthText(*month));
  if (ShowMessage(MsgIcon::Question, MsgButtons::YesNo, question, this) != MsgAnswer::Yes) return 0;
  try {
    // The job opens its own database connection and uses the plan by reference, so it must have
    // ended before this function returns. Its exceptions are handled below.
    RunInBackground(this, windowTitle(), [&plan](Progress& progress) {
      progress.setText("入金を取り込んでいます。");
      std::unique_ptr<Db> db = OpenWorkDatabase();
      ImportTransfers(*db, plan, progress);
    });
  } catch (const WorkCancelled&) {
    // Cancelling keeps the lists and ticks, so the import can be started again as it stands.
    return 0;
  } catch (const LedgerError& error) {
    // Refreshing first puts the ledger's present state behind the message; the ticks are lost with
    // it.
    RefreshProposals();
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "入金を取り込めませんでした。何も取り込んでいません。\r\n" + FailureReason(error), this);
    return -1;
  }
  // Set only after a successful import and not cleared by a later failure, so
  // ImportTransfersOfMonth still reports the earlier success.
  imported_ = true;
  ShowMessage(MsgIcon::Information, MsgButtons::Ok,
              QString("%1件の振込を取り込みました（合計 %2）。").arg(plan.ticked.size()).arg(YenText(total)),
              this);
  // The ledger has changed, so the old proposals no longer hold; reading again judges every
  // transfer against the new payments.
  RefreshProposals();
  return static_cast<int>(plan.ticked.size());
}

void TransferImportWindow::ShowRememberedNames() {
  ListGrid* list = unmatched_->hasFocus() ? unmatched_ : matched_;
  TransferListModel* model = list == unmatched_ ? unmatchedModel_ : matchedModel_;
  const int row = list->activeRow();
  // Remembered names belong to a patient, so a row without one has nothing to show.
  if (row < 1 || row > model->recordCount() || !model->record(row).proposal.patient) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok, "振込名義を見る利用者の行を選んでください。", this);
    return;
  }
  const std::int32_t patientId = model->record(row).proposal.patient->patientId;
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    // The dialog changes the database directly. The shown proposals stay as they are until the
    // next RefreshProposals.
    EditRememberedPayerNames(this, *db, patientId);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok, FailureReason(error), this);
  }
}
