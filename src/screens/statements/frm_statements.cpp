/*
 * Issues invoices, receipts and yearly receipts for the chosen patients, as a PDF file or on
 * paper. Both command buttons lead to issue(), which turns the fields into a request, reads the
 * office and the statements, and draws the pages on a worker thread behind a progress dialog; the
 * yearly receipt branches off to issueYearly() with its own reading and its own document. Each
 * step reports its own problem and returns an empty value, which ends the run. Both paths finish
 * in showOutcome() and share one save dialog, so the folder chosen for one kind of document is
 * offered for the other.
 */
#include "screens/statements/frm_statements.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "db/database.h"
#include "core/billing_month.h"
#include "platform/busy_cursor.h"
#include "platform/print_preview.h"
#include "platform/platform.h"
#include "screens/common/background_work.h"
#include "screens/statements/frm_medical_deduction.h"
#include "screens/statements/frm_office_info.h"
#include "document/yearly_receipt_page.h"
#include "ledger/yearly_receipts/yearly_receipt.h"

namespace {

// Gives the note on patients left out, or an empty string when there are none, which callers take
// as nothing to add. The reason differs by kind: a receipt needs a payment, the other kinds a
// charge or a payment.
QString SkippedText(StatementKind kind, int skipped) {
  if (skipped == 0) return QString();
  return kind == StatementKind::Receipt
             ? QStringLiteral("入金のない %1 名は発行していません。").arg(skipped)
             : QStringLiteral("請求も入金もない %1 名は発行していません。").arg(skipped);
}

}  // namespace

// The month and the patients are copied into members first because createControls builds its
// labels from them. The tab order comes after it, since it needs the finished widgets.
FrmStatements::FrmStatements(const QDate& month, const ListedPatients& patients, bool currentOnly,
                             QWidget* parent)
    : QDialog(parent), month_(month), patients_(patients) {
  setWindowTitle(QStringLiteral("請求書発行"));
  createControls(currentOnly);
  setTabOrderAndNames();
  // Set once for the life of the window; later only the file name in this dialog object changes.
  cdlFile_.filter = QStringLiteral("PDFファイル (*.pdf)|*.pdf");
  cdlFile_.defaultExt = QStringLiteral("pdf");
}

// Both leaves the switch and gets the button returned below it. The yearly receipt is not a
// StatementKind, so it has its own accessor.
QRadioButton* FrmStatements::optKind(StatementKind kind) const {
  switch (kind) {
    case StatementKind::Invoice: return optInvoice_;
    case StatementKind::Receipt: return optReceipt_;
    case StatementKind::Both: break;
  }
  return optBoth_;
}

void FrmStatements::createControls(bool currentOnly) {
  auto* monthLabel =
      new QLabel(QStringLiteral("請求年月  %1").arg(EraMonthText(month_)), this);

  auto* patientsBox = new QGroupBox(QStringLiteral("対象の利用者"), this);
  // The name goes in with the text, and the access key is appended afterwards, so the key stays at
  // the end of the caption whatever the name is.
  const QString currentText =
      patients_.current ? QStringLiteral("選択した行の利用者 (%1)").arg(patients_.currentName.trimmed())
                        : QStringLiteral("選択した行の利用者 (選択なし)");
  optCurrent_ = new QRadioButton(currentText + QStringLiteral("(&1)"), patientsBox);
  optShown_ = new QRadioButton(
      QStringLiteral("一覧に表示されている全員 (%1 名)(&2)").arg(patients_.shown.size()), patientsBox);
  // Without a selected row this choice is disabled, and the line below then falls back to everyone
  // shown even if the caller asked for the current patient only.
  optCurrent_->setEnabled(patients_.current.has_value());
  (currentOnly && patients_.current ? optCurrent_ : optShown_)->setChecked(true);
  auto* patientsLayout = new QVBoxLayout(patientsBox);
  patientsLayout->addWidget(optCurrent_);
  patientsLayout->addWidget(optShown_);

  auto* dateLabel = new QLabel(QStringLiteral("発行日(&D)"), this);
  txtIssueDate_ = new QLineEdit(EraDateText(QDate::currentDate()), this);
  dateLabel->setBuddy(txtIssueDate_);
  // Read as the month fields read a date; shown back in era form.
  connect(txtIssueDate_, &QLineEdit::editingFinished, this, [this] {
    if (const std::optional<QDate> date = ParseDateText(txtIssueDate_->text()))
      txtIssueDate_->setText(EraDateText(*date));
  });

  auto* kindBox = new QGroupBox(QStringLiteral("種類"), this);
  optBoth_ = new QRadioButton(QStringLiteral("請求書兼領収書(&B)"), kindBox);
  optInvoice_ = new QRadioButton(QStringLiteral("請求書のみ(&I)"), kindBox);
  optReceipt_ = new QRadioButton(QStringLiteral("領収書のみ(&R)"), kindBox);
  optYearly_ = new QRadioButton(QStringLiteral("年間領収書（医療費控除用）(&Y)"), kindBox);
  optBoth_->setChecked(true);
  auto* kindLayout = new QVBoxLayout(kindBox);
  // The four buttons share one parent, which makes them exclusive among themselves and independent
  // of the patient choice in the other group box.
  for (QRadioButton* option : {optBoth_, optInvoice_, optReceipt_, optYearly_})
    kindLayout->addWidget(option);
  // The calendar year of the yearly statement (payments by their date); the
  // billing month's year before, as offices issue it in January.
  auto* yearLabel = new QLabel(QStringLiteral("対象年(&N)"), kindBox);
  // A billing month of March 2026 proposes 2025, and April 2026 proposes 2026. The user can
  // overwrite it; issueYearly checks what is typed.
  txtYear_ = new QLineEdit(QString::number(month_.month() <= 3 ? month_.year() - 1 : month_.year()),
                           kindBox);
  txtYear_->setMaxLength(4);
  yearLabel->setBuddy(txtYear_);
  txtYear_->setAccessibleName(QStringLiteral("対象年"));
  // The signal connected below fires only on a change, so the starting state has to be set by hand
  // to match the unchecked yearly button.
  txtYear_->setEnabled(false);
  auto* yearRow = new QHBoxLayout;
  yearRow->addSpacing(24);
  yearRow->addWidget(yearLabel);
  yearRow->addWidget(txtYear_);
  yearRow->addStretch();
  kindLayout->addLayout(yearRow);
  // The signal carries the new checked state, so leaving the yearly choice disables the field
  // again.
  connect(optYearly_, &QRadioButton::toggled, txtYear_, &QLineEdit::setEnabled);

  cmdOffice_ = new QPushButton(QStringLiteral("事業所情報(&O)..."), this);
  cmdDeduction_ = new QPushButton(QStringLiteral("医療費控除の設定(&M)..."), this);
  cmdPdf_ = new QPushButton(QStringLiteral("PDF保存(&S)"), this);
  cmdPrint_ = new QPushButton(QStringLiteral("印刷(&P)"), this);
  cmdClose_ = new QPushButton(QStringLiteral("閉じる"), this);
  lblResult_ = new QLabel(this);
  // The result can run to several lines with a file path and notes. It wraps, and its text can be
  // selected and copied by mouse or keyboard.
  lblResult_->setWordWrap(true);
  lblResult_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(dateLabel);
  dateRow->addWidget(txtIssueDate_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdOffice_);
  buttons->addWidget(cmdDeduction_);
  buttons->addStretch();
  buttons->addWidget(cmdPdf_);
  buttons->addWidget(cmdPrint_);
  buttons->addWidget(cmdClose_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(monthLabel);
  layout->addWidget(patientsBox);
  layout->addLayout(dateRow);
  layout->addWidget(kindBox);
  layout->addLayout(buttons);
  layout->addWidget(lblResult_);
  resize(520, sizeHint().height());

  connect(cmdOffice_, &QPushButton::clicked, this, [this] {
    FrmOfficeInfo office(this);
    office.exec();
  });
  connect(cmdDeduction_, &QPushButton::clicked, this, [this] {
    FrmMedicalDeduction settings(this);
    settings.exec();
  });
  connect(cmdPdf_, &QPushButton::clicked, this, &FrmStatements::SaveStatementsPdf);
  connect(cmdPrint_, &QPushButton::clicked, this, &FrmStatements::PrintStatements);
  connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmStatements::setTabOrderAndNames() {
  cmdPdf_->setAccessibleName(QStringLiteral("PDF保存"));
  lblResult_->setAccessibleName(QStringLiteral("発行の結果"));
  const QList<QWidget*> order = {optCurrent_, optShown_,  txtIssueDate_, optBoth_,
                                 optInvoice_, optReceipt_, optYearly_,    txtYear_,
                                 cmdOffice_,  cmdDeduction_, cmdPdf_,     cmdPrint_, cmdClose_};
  // Each call links one widget to the next, so the pairs overlap and the loop stops one short of
  // the end. A new control has to be put into the list at its place to join the chain.
  for (int i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

void FrmStatements::SaveStatementsPdf() { issue(Output::Pdf); }
void FrmStatements::PrintStatements() { issue(Output::Paper); }

// Turns the fields into a request, or reports an unreadable date and returns nothing. issueYearly
// uses it too, for the date and the patients only.
std::optional<StatementRequest> FrmStatements::requestFromFields() {
  const std::optional<QDate> issueDate = ParseDateText(txtIssueDate_->text());
  if (!issueDate) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                QStringLiteral("発行日が日付として読めません。\n(例: 令和8年12月5日、2026/12/05、12/5)"),
                this);
    txtIssueDate_->setFocus();
    return std::nullopt;
  }
  // Shows the date as it was understood, so that a short entry such as 12/5 appears with the year
  // it was given.
  txtIssueDate_->setText(EraDateText(*issueDate));
  StatementRequest request{.month = month_, .issueDate = *issueDate};
  // With neither button checked the request keeps its default kind; that covers the combined form
  // and also the yearly choice, where the kind is not used.
  if (optInvoice_->isChecked()) request.kind = StatementKind::Invoice;
  if (optReceipt_->isChecked()) request.kind = StatementKind::Receipt;
  // One patient goes out as a list of one, so the steps after this need no separate case. Everyone
  // shown goes in the order of the balance list.
  request.patientIds = optCurrent_->isChecked() && patients_.current
                           ? QList<std::int32_t>{*patients_.current}
                           : patients_.shown;
  return request;
}

// Reads the record anew for each run, so changes just saved through the office button are taken
// up.
std::optional<OfficeInfo> FrmStatements::readOffice() {
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    return LoadOfficeInfo(*db);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("事業所情報を読み込めませんでした。\n") + FailureReason(error), this);
  }
  return std::nullopt;
}

// Returns a selection only if its problem text is empty. Otherwise the problem is shown together
// with the count of patients left out, and the run ends without a document.
std::optional<StatementSelection> FrmStatements::readSelection(const StatementRequest& request) {
  try {
    // Lives inside the try block, so it is already gone when the handler below shows its message.
    BusyCursor busy;
    std::unique_ptr<Db> db = OpenWorkDatabase();
    StatementSelection selection = ReadAndSelectStatements(*db, request);
    if (selection.problem.isEmpty()) return selection;
    ShowMessage(MsgIcon::Information, MsgButtons::Ok,
                selection.problem + QStringLiteral("\n") + SkippedText(request.kind, selection.skipped),
                this);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("請求情報の読み込み中にエラーが発生しました。\n") + FailureReason(error),
                this);
  }
  return std::nullopt;
}

// Asks where to save and returns false when the user gives up. The accepted path is left in
// cdlFile_.fileName, where writePdf and showOutcome pick it up.
bool FrmStatements::chooseFile(const StatementRequest& request) {
  const QString name = QStringLiteral("%1_%2.pdf")
                           .arg(StatementKindTitle(request.kind), EraMonthText(request.month));
  // The first time the home folder is proposed, afterwards the folder of the last file name: after
  // /out/a.pdf the next proposal is again in /out, with a name built from the kind and the month.
  const QString folder = cdlFile_.fileName.isEmpty() ? QDir::homePath()
                                                     : QFileInfo(cdlFile_.fileName).absolutePath();
  cdlFile_.fileName = QDir(folder).filePath(name);
  return cdlFile_.showSave(this);
}

// The order puts everything that can stop the run before the file question, so the user is not
// asked for a file name when nothing can be issued.
void FrmStatements::issue(Output output) {
  // Clears the previous run's result first; a run that ends early then leaves no old text that
  // looks like its own.
  lblResult_->clear();
  if (optYearly_->isChecked()) {
    issueYearly(output);
    return;
  }
  const std::optional<StatementRequest> request = requestFromFields();
  if (!request) return;
  const std::optional<OfficeInfo> office = readOffice();
  if (!office) return;
  // A problem with the office's particulars ends the run here, whereas the issuer warning further
  // down is only shown and the run goes on.
  if (const QString problem = PrintingProblem(*office); !problem.isEmpty()) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, problem, this);
    return;
  }
  const std::optional<StatementSelection> selection = readSelection(*request);
  if (!selection) return;
  if (const QString warning = UnnamedIssuerWarning(*office); !warning.isEmpty())
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, warning, this);
  // Paper needs no file. Giving up in the save dialog ends the run quietly, with the result line
  // left blank.
  if (output == Output::Pdf && !chooseFile(*request)) return;

  const QString title = QStringLiteral("%1 %2分").arg(StatementKindTitle(request->kind),
                                                      PrintedEraText(month_, EraTextPart::Month));
  const document::Outcome outcome = output == Output::Pdf
                                        ? writePdf(selection->statements, *office, *request, title)
                                        : print(selection->statements, *office, *request, title);
  reportOutcome(output, outcome, *selection);
}

// The outcome is filled in by the worker and returned right after, so this relies on
// RunInBackground coming back only when the work has ended. The same holds for the references the
// lambda captures.
document::Outcome FrmStatements::writePdf(const QList<Statement>& statements,
                                         const OfficeInfo& office, const StatementRequest& request,
                                         const QString& title) {
  document::Outcome outcome;
  // The path is copied on the window's thread, so the worker does not touch the dialog object.
  const QString target = cdlFile_.fileName;
  RunInBackground(this, QStringLiteral("請求書発行"), [&](Progress& progress) {
    progress.setText(QStringLiteral("PDFファイルを作成しています..."));
    outcome = document::WritePdf(target, title,
                                 StatementsDocument(statements, office, request, &progress));
  });
  return outcome;
}

document::Outcome FrmStatements::print(const QList<Statement>& statements,
                                      const OfficeInfo& office, const StatementRequest& asked,
                                      const QString& title) {
  // The caller's request is const and stays as it was; only this copy is marked as being for
  // paper. writePdf passes the request on unmarked.
  StatementRequest request = asked;
  request.onPaper = true;
  // The preview asks for the pages on the window's thread, each time it
  // draws them; they are drawn on a worker thread, as the PDF's are, with
  // the same progress dialog.  The painter begins and ends there too: the
  // fonts it draws with belong to the thread.
  return PrintWithPreview(this, title, [&](QPagedPaintDevice& printer) {
    // Each drawing has its own outcome, handed back to the preview, which gives the final one to
    // the caller.
    document::Outcome outcome;
    RunInBackground(this, QStringLiteral("請求書発行"), [&](Progress& progress) {
      outcome = document::DrawAll(printer, StatementsDocument(statements, office, request, &progress));
    });
    return outcome;
  });
}

void FrmStatements::reportOutcome(Output output, const document::Outcome& outcome,
                                  const StatementSelection& selection) {
  // The kind is needed here only for the wording of the note on patients left out.
  const StatementKind kind = optInvoice_->isChecked()   ? StatementKind::Invoice
                             : optReceipt_->isChecked() ? StatementKind::Receipt
                                                        : StatementKind::Both;
  QStringList notes;
  if (const QString skipped = SkippedText(kind, selection.skipped); !skipped.isEmpty()) notes << skipped;
  // The run's own notes follow the count of patients left out, and showOutcome keeps that order.
  notes << selection.notes;
  showOutcome(output, outcome, static_cast<int>(selection.statements.size()), notes);
}

// What became of a run, in the result line and a message: why it failed,
// that it stopped, or how many people and pages were saved or printed with
// `notes` (who was left out, warnings) below.
void FrmStatements::showOutcome(Output output, const document::Outcome& outcome, int people,
                                const QStringList& notes) {
  // Failed and Cancelled are finished inside the switch; only Done goes on to the summary. A
  // cancelled run changes the result line without a message box.
  switch (outcome.status) {
    case document::Outcome::Failed:
      lblResult_->setText(QStringLiteral("発行できませんでした。"));
      ShowMessage(MsgIcon::Error, MsgButtons::Ok, outcome.message, this);
      return;
    case document::Outcome::Cancelled:
      lblResult_->setText(output == Output::Pdf
                              ? QStringLiteral("中止しました。ファイルは保存していません。")
                              : QStringLiteral("印刷しませんでした。"));
      return;
    case document::Outcome::Done:
      break;
  }
  QStringList lines;
  // The numbers go in before the path. As the path is the last argument, a percent sign in a
  // folder name is not taken for a placeholder by a later arg(). Three people on five pages begin
  // with "3 名分 5 ページ".
  lines << (output == Output::Pdf
                ? QStringLiteral("%1 名分 %2 ページを保存しました。\n%3")
                      .arg(people)
                      .arg(outcome.pages)
                      .arg(QDir::toNativeSeparators(cdlFile_.fileName))
                : QStringLiteral("%1 名分 %2 ページを印刷しました。")
                      .arg(people)
                      .arg(outcome.pages));
  lines << notes;
  lblResult_->setText(lines.join('\n'));
  ShowMessage(MsgIcon::Information, MsgButtons::Ok, lines.join('\n'), this);
}

// Follows the same order as issue(): fields, office, data, warnings, and only then the file or the
// preview.
void FrmStatements::issueYearly(Output output) {
  bool yearOk = false;
  const int year = txtYear_->text().trimmed().toInt(&yearOk);
  // Text that is no number leaves yearOk false. The limits themselves are accepted: 1990 and 2200
  // pass, 1989 and 2201 are refused.
  if (!yearOk || year < 1990 || year > 2200) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                QStringLiteral("対象年を西暦4桁で入力してください。(例: 2026)"), this);
    txtYear_->setFocus();
    return;
  }
  const std::optional<StatementRequest> fields = requestFromFields();
  if (!fields) return;
  // Only the date and the patients are taken from the fields; the period is the typed year, not
  // the billing month.
  YearlyReceiptRequest request{.year = year, .issueDate = fields->issueDate};
  request.patientIds = fields->patientIds;
  const std::optional<OfficeInfo> office = readOffice();
  if (!office) return;
  if (const QString problem = PrintingProblem(*office); !problem.isEmpty()) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, problem, this);
    return;
  }
  // Declared outside the try block because the receipts are drawn after it. The database is read
  // once, and each redraw of the preview uses this same result.
  YearlyReceiptRun run;
  try {
    BusyCursor busy;
    std::unique_ptr<Db> db = OpenWorkDatabase();
    run = ReadYearlyReceipts(*db, request);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("入金情報の読み込み中にエラーが発生しました。\n") + FailureReason(error),
                this);
    return;
  }
  if (!run.problem.isEmpty()) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok, run.problem, this);
    return;
  }
  // This is a copy, so the issuer warning added to it appears in this message but not in the
  // closing notes, which use run.warnings again.
  QStringList warnings = run.warnings;
  if (const QString warning = UnnamedIssuerWarning(*office); !warning.isEmpty()) warnings << warning;
  if (!warnings.isEmpty())
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, warnings.join(QStringLiteral("\n")), this);
  const QString title = QStringLiteral("%1 %2年").arg(YearlyReceiptTitle()).arg(year);
  document::Outcome outcome;
  if (output == Output::Pdf) {
    // The same folder rule as in chooseFile, with a file name made from the year: 2025 proposes
    // 年間領収書_2025年.pdf.
    const QString folder = cdlFile_.fileName.isEmpty()
                               ? QDir::homePath()
                               : QFileInfo(cdlFile_.fileName).absolutePath();
    cdlFile_.fileName = QDir(folder).filePath(QStringLiteral("年間領収書_%1年.pdf").arg(year));
    if (!cdlFile_.showSave(this)) return;
    const QString target = cdlFile_.fileName;
    RunInBackground(this, QStringLiteral("請求書発行"), [&](Progress& progress) {
      progress.setText(QStringLiteral("PDFファイルを作成しています..."));
      outcome = document::WritePdf(
          target, title, YearlyReceiptsDocument(run.receipts, *office, request.issueDate, &progress));
    });
  } else {
    // Drawing runs on a worker for each request of the preview, as in print(); the lambda refers
    // to locals of this method, which stay alive until the preview call returns.
    outcome = PrintWithPreview(this, title, [&](QPagedPaintDevice& printer) {
      document::Outcome drawn;
      RunInBackground(this, QStringLiteral("請求書発行"), [&](Progress& progress) {
        drawn = document::DrawAll(
            printer, YearlyReceiptsDocument(run.receipts, *office, request.issueDate, &progress));
      });
      return drawn;
    });
  }
  QStringList notes;
  if (run.skipped > 0)
    notes << QStringLiteral("%1年の入金のない %2 名は発行していません。").arg(year).arg(run.skipped);
  // The warnings shown before the output are repeated here, so they stay readable in the result
  // line after the messages are closed.
  notes << run.warnings;
  showOutcome(output, outcome, static_cast<int>(run.receipts.size()), notes);
}
