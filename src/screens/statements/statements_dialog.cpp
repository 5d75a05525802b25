/*
 * Issues statements and receipts for one billing month, or yearly receipts for a calendar year, as
 * a PDF or on paper. Both buttons lead to issue, which checks the fields, reads the office and the
 * patients' figures, and then hands the drawing to issueRun as a callback. issueRun lets the
 * ledger supply the receipt numbers first and learn afterwards where the output went. The two
 * paths share the date and patient fields, the save dialog's last file name and printedTo_. After
 * a finished monthly run for everyone shown, the dialog may offer to close the month.
 */
#include "screens/statements/statements_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "db/database.h"
#include "core/billing_month.h"
#include "platform/busy_cursor.h"
#include "platform/print_preview.h"
#include "platform/platform.h"
#include "screens/common/background_work.h"
#include "screens/statements/medical_deduction_dialog.h"
#include "screens/statements/office_info_dialog.h"
#include "document/yearly_receipt_page.h"
#include "ledger/closing/ledger_close.h"
#include "ledger/yearly_receipts/yearly_receipt.h"

namespace {

// Empty when nobody was left out, which callers test before adding a line. A receipt alone needs a
// payment, so its wording speaks of payments only, while the other kinds mention bills and
// payments.
QString SkippedText(StatementKind kind, int skipped) {
  if (skipped == 0) return QString();
  return kind == StatementKind::Receipt
             ? QStringLiteral("入金のない %1 名は発行していません。").arg(skipped)
             : QStringLiteral("請求も入金もない %1 名は発行していません。").arg(skipped);
}

// Where a print went, for the run's log: the printer, or the file a
// printer writes into.
QString PrintTarget(QPagedPaintDevice& device) {
  // The preview hands over a general paint device, so the printer's details are reachable only
  // when it really is a QPrinter. An output file name wins over the printer's name, and trimmed
  // drops the trailing blank when both are empty.
  const auto* printer = dynamic_cast<QPrinter*>(&device);
  if (!printer) return QStringLiteral("印刷");
  const QString name =
      printer->outputFileName().isEmpty() ? printer->printerName() : printer->outputFileName();
  return (QStringLiteral("印刷 ") + name).trimmed();
}

}  // namespace

StatementsDialog::StatementsDialog(const QDate& month, const ListedPatients& patients, bool currentOnly,
                             QWidget* parent)
    : QDialog(parent), month_(month), patients_(patients) {
  // The month and the patients are already in their members here, as createControls builds its
  // labels from them. The tab order comes after that, since it needs the finished widgets.
  setWindowTitle(QStringLiteral("請求書発行"));
  createControls(currentOnly);
  setTabOrderAndNames();
  saveDialog_.filter = QStringLiteral("PDFファイル (*.pdf)|*.pdf");
  saveDialog_.defaultExt = QStringLiteral("pdf");
}

// Both leaves the switch and shares the final return, so the function has a result for every path.
// The yearly option cannot be reached this way, having no StatementKind of its own.
QRadioButton* StatementsDialog::kindOption(StatementKind kind) const {
  switch (kind) {
    case StatementKind::Invoice: return invoiceOption_;
    case StatementKind::Receipt: return receiptOption_;
    case StatementKind::Both: break;
  }
  return bothOption_;
}

void StatementsDialog::createControls(bool currentOnly) {
  auto* monthLabel =
      new QLabel(QStringLiteral("請求年月  %1").arg(EraMonthText(month_)), this);

  auto* patientsBox = new QGroupBox(QStringLiteral("対象の利用者"), this);
  const QString currentText =
      patients_.current ? QStringLiteral("選択した行の利用者 (%1)").arg(patients_.currentName.trimmed())
                        : QStringLiteral("選択した行の利用者 (選択なし)");
  // Radio buttons exclude one another among siblings of one parent. With patientsBox as parent
  // here and kindBox below, choosing a patient option does not clear the chosen kind.
  currentOption_ = new QRadioButton(currentText + QStringLiteral("(&1)"), patientsBox);
  shownOption_ = new QRadioButton(
      QStringLiteral("一覧に表示されている全員 (%1 名)(&2)").arg(patients_.shown.size()), patientsBox);
  // Without a selected patient the first option is disabled and the whole list is checked, even
  // when the caller asked for the current patient only.
  currentOption_->setEnabled(patients_.current.has_value());
  (currentOnly && patients_.current ? currentOption_ : shownOption_)->setChecked(true);
  auto* patientsLayout = new QVBoxLayout(patientsBox);
  patientsLayout->addWidget(currentOption_);
  patientsLayout->addWidget(shownOption_);

  auto* dateLabel = new QLabel(QStringLiteral("発行日(&D)"), this);
  // The field's text is the only place the issue date is kept, and requestFromFields parses it
  // again. ParseDateText must therefore be able to read what EraDateText writes.
  issueDateField_ = new QLineEdit(EraDateText(QDate::currentDate()), this);
  dateLabel->setBuddy(issueDateField_);
  // Read as the month fields read a date; shown back in era form.
  connect(issueDateField_, &QLineEdit::editingFinished, this, [this] {
    // Text that cannot be read stays as typed, without a message; requestFromFields complains
    // about it when a run is started.
    if (const std::optional<QDate> date = ParseDateText(issueDateField_->text()))
      issueDateField_->setText(EraDateText(*date));
  });

  auto* kindBox = new QGroupBox(QStringLiteral("種類"), this);
  bothOption_ = new QRadioButton(QStringLiteral("請求書兼領収書(&B)"), kindBox);
  invoiceOption_ = new QRadioButton(QStringLiteral("請求書のみ(&I)"), kindBox);
  receiptOption_ = new QRadioButton(QStringLiteral("領収書のみ(&R)"), kindBox);
  yearlyOption_ = new QRadioButton(QStringLiteral("年間領収書（医療費控除用）(&Y)"), kindBox);
  bothOption_->setChecked(true);
  auto* kindLayout = new QVBoxLayout(kindBox);
  for (QRadioButton* option : {bothOption_, invoiceOption_, receiptOption_, yearlyOption_})
    kindLayout->addWidget(option);
  // The calendar year of the yearly statement (payments by their date); the
  // billing month's year before, as offices issue it in January.
  auto* yearLabel = new QLabel(QStringLiteral("対象年(&N)"), kindBox);
  // Billing months January to March propose the year before: February 2026 gives 2025, April 2026
  // gives 2026. It is only a proposal, and issueYearly takes whatever the field holds.
  yearField_ = new QLineEdit(QString::number(month_.month() <= 3 ? month_.year() - 1 : month_.year()),
                           kindBox);
  yearField_->setMaxLength(4);
  yearLabel->setBuddy(yearField_);
  yearField_->setAccessibleName(QStringLiteral("対象年"));
  // Matches the initial choice of bothOption_, for which the year means nothing. The toggled
  // connection below enables the field with the yearly option and disables it again when another
  // kind is chosen.
  yearField_->setEnabled(false);
  auto* yearRow = new QHBoxLayout;
  yearRow->addSpacing(24);
  yearRow->addWidget(yearLabel);
  yearRow->addWidget(yearField_);
  yearRow->addStretch();
  kindLayout->addLayout(yearRow);
  connect(yearlyOption_, &QRadioButton::toggled, yearField_, &QLineEdit::setEnabled);

  officeButton_ = new QPushButton(QStringLiteral("事業所情報(&O)..."), this);
  deductionButton_ = new QPushButton(QStringLiteral("医療費控除の設定(&M)..."), this);
  pdfButton_ = new QPushButton(QStringLiteral("PDF保存(&S)"), this);
  printButton_ = new QPushButton(QStringLiteral("印刷(&P)"), this);
  closeButton_ = new QPushButton(QStringLiteral("閉じる"), this);
  closeMonthButton_ = new QPushButton(EraMonthText(month_) + QStringLiteral("を締める(&C)..."), this);
  // Stays hidden until offerToCloseMonth shows it, and every new run hides it again.
  closeMonthButton_->hide();
  resultLabel_ = new QLabel(this);
  resultLabel_->setWordWrap(true);
  // Lets the user copy the saved file's path or the notes out of the label, by mouse or keyboard.
  resultLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(dateLabel);
  dateRow->addWidget(issueDateField_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(officeButton_);
  buttons->addWidget(deductionButton_);
  buttons->addStretch();
  buttons->addWidget(pdfButton_);
  buttons->addWidget(printButton_);
  buttons->addWidget(closeButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(monthLabel);
  layout->addWidget(patientsBox);
  layout->addLayout(dateRow);
  layout->addWidget(kindBox);
  layout->addLayout(buttons);
  layout->addWidget(resultLabel_);
  auto* closeMonthRow = new QHBoxLayout;
  closeMonthRow->addStretch();
  closeMonthRow->addWidget(closeMonthButton_);
  layout->addLayout(closeMonthRow);
  resize(520, sizeHint().height());

  // The dialog is modal and nothing is passed back: readOffice reads the database again on every
  // run, so changes saved here count from the next run on.
  connect(officeButton_, &QPushButton::clicked, this, [this] {
    OfficeInfoDialog office(this);
    office.exec();
  });
  connect(deductionButton_, &QPushButton::clicked, this, [this] {
    MedicalDeductionDialog settings(this);
    settings.exec();
  });
  connect(pdfButton_, &QPushButton::clicked, this, &StatementsDialog::SaveStatementsPdf);
  connect(printButton_, &QPushButton::clicked, this, &StatementsDialog::PrintStatements);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(closeMonthButton_, &QPushButton::clicked, this, &StatementsDialog::CloseMonth);
}

void StatementsDialog::setTabOrderAndNames() {
  pdfButton_->setAccessibleName(QStringLiteral("PDF保存"));
  resultLabel_->setAccessibleName(QStringLiteral("発行の結果"));
  // This is the order in which Tab visits the widgets, and a new control has to be added here as
  // well.
  const QList<QWidget*> order = {currentOption_, shownOption_,  issueDateField_, bothOption_,
                                 invoiceOption_, receiptOption_, yearlyOption_,    yearField_,
                                 officeButton_,  deductionButton_, pdfButton_,     printButton_, closeButton_,
                                 closeMonthButton_};
  // Each call places one widget after the one before it, so the pairs must be linked from front to
  // back. The 14 entries give 13 calls, and the loop condition keeps order[i + 1] within the list.
  for (int i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

void StatementsDialog::SaveStatementsPdf() { issue(Output::Pdf); }
void StatementsDialog::PrintStatements() { issue(Output::Paper); }

// Turns the fields into a request, or shows a message and returns nothing when the issue date is
// unreadable. issueYearly calls it too, but takes only the date and the patients from the result.
std::optional<StatementRequest> StatementsDialog::requestFromFields() {
  const std::optional<QDate> issueDate = ParseDateText(issueDateField_->text());
  if (!issueDate) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                QStringLiteral("発行日が日付として読めません。\n(例: 令和8年12月5日、2026/12/05、12/5)"),
                this);
    issueDateField_->setFocus();
    return std::nullopt;
  }
  // Shows the date as it was understood, which matters for short input such as 12/5 where the user
  // typed no year.
  issueDateField_->setText(EraDateText(*issueDate));
  StatementRequest request{.month = month_, .issueDate = *issueDate};
  // Only the two single kinds are set. With the combined or the yearly option checked, the kind
  // keeps the request's default.
  if (invoiceOption_->isChecked()) request.kind = StatementKind::Invoice;
  if (receiptOption_->isChecked()) request.kind = StatementKind::Receipt;
  // The test of patients_.current guards the dereference on the next line; without a current
  // patient the request falls back to everyone shown.
  request.patientIds = currentOption_->isChecked() && patients_.current
                           ? QList<std::int32_t>{*patients_.current}
                           : patients_.shown;
  return request;
}

// Nothing is returned only after the error has been shown, so callers can simply stop.
std::optional<OfficeInfo> StatementsDialog::readOffice() {
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    return LoadOfficeInfo(*db);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("事業所情報を読み込めませんでした。\n") + FailureReason(error), this);
  }
  return std::nullopt;
}

// Nothing comes back in two cases, both already reported to the user: the selection carries a
// problem text, or the database failed. A returned selection therefore has an empty problem.
std::optional<StatementSelection> StatementsDialog::readSelection(const StatementRequest& request) {
  try {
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

// Proposes a name made of the kind and month, in the folder of the last chosen file or in the home
// folder at first. After D:/out/a.pdf the next proposal is again in D:/out. The choice stays in
// saveDialog_.fileName, where issue and writePdf pick it up, so this must run before them.
bool StatementsDialog::chooseFile(const StatementRequest& request) {
  const QString name = QStringLiteral("%1_%2.pdf")
                           .arg(StatementKindTitle(request.kind), EraMonthText(request.month));
  const QString folder = saveDialog_.fileName.isEmpty() ? QDir::homePath()
                                                     : QFileInfo(saveDialog_.fileName).absolutePath();
  saveDialog_.fileName = QDir(folder).filePath(name);
  return saveDialog_.showSave(this);
}

// Each step can end the run, and each reports its own reason, so the early returns are silent. All
// checks and the choice of file come before issueRun: stopping at any of them means no receipt
// numbers are asked for and no run is recorded.
void StatementsDialog::issue(Output output) {
  resultLabel_->clear();
  closeMonthButton_->hide();
  if (yearlyOption_->isChecked()) {
    issueYearly(output);
    return;
  }
  const std::optional<StatementRequest> request = requestFromFields();
  if (!request) return;
  const std::optional<OfficeInfo> office = readOffice();
  if (!office) return;
  if (const QString problem = PrintingProblem(*office); !problem.isEmpty()) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, problem, this);
    return;
  }
  const std::optional<StatementSelection> selection = readSelection(*request);
  if (!selection) return;
  // Unlike PrintingProblem above, this only warns; the run goes on once the message is closed.
  if (const QString warning = UnnamedIssuerWarning(*office); !warning.isEmpty())
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, warning, this);
  if (output == Output::Pdf && !chooseFile(*request)) return;

  const QString title = QStringLiteral("%1 %2分").arg(StatementKindTitle(request->kind),
                                                      PrintedEraText(month_, EraTextPart::Month));
  // On paper the target is still unknown here, because the printer is chosen in the preview.
  // issueRun reports printedTo_ for it afterwards.
  const QString target = output == Output::Pdf ? saveDialog_.fileName : QString();
  const std::optional<document::Outcome> outcome = issueRun(
      output, StatementRunLogOf(*request, selection->statements, target),
      StatementReceipts(selection->statements, request->kind),
      [&](const QHash<std::int32_t, ReceiptNumber>& numbers) {
        // The numbers exist only inside this callback, so the numbered copy is made here and the
        // selection itself stays as it was read.
        const QList<Statement> numbered = WithReceiptNumbers(selection->statements, numbers);
        return output == Output::Pdf ? writePdf(numbered, *office, *request, title)
                                     : print(numbered, *office, *request, title);
      });
  // Without an outcome issueRun has already shown the database error, and there is nothing more to
  // report.
  if (outcome) reportOutcome(output, *outcome, *selection);
}

// Wraps the drawing in the ledger's recording of a run. IssueStatementRun calls back with the
// receipt numbers, and the callback answers with the place the output went, or with nothing when
// drawing failed or was cancelled. The return value here means something else: an outcome, even a
// failed or cancelled one, when the ledger raised no error, and nothing when it did.
std::optional<document::Outcome> StatementsDialog::issueRun(Output output,
                                                            const StatementRunLog& log,
                                                            const QList<ReceiptToIssue>& receipts,
                                                            const DrawNumbered& draw) {
  document::Outcome outcome;
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    IssueStatementRun(*db, log, receipts,
                      [&](const QHash<std::int32_t, ReceiptNumber>& numbers) -> std::optional<QString> {
                        // Cleared first so that a run that never reaches a printer cannot report
                        // the one used by an earlier run.
                        printedTo_.clear();
                        outcome = draw(numbers);
                        // The ledger is told only that there is no output; the reason survives in
                        // the outer outcome, which showOutcome turns into text.
                        if (!outcome.ok()) return std::nullopt;
                        return output == Output::Pdf ? log.target : printedTo_;
                      });
  } catch (const LedgerError& error) {
    // The error can come before drawing or after it, when a PDF may already be on disk.
    // DiscardUnrecordedRun therefore gets both the target and the outcome, and its text goes
    // before the reason. For paper the target passed is empty.
    resultLabel_->setText(QStringLiteral("発行できませんでした。"));
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                DiscardUnrecordedRun(output == Output::Pdf ? log.target : QString(), outcome) +
                    FailureReason(error),
                this);
    return std::nullopt;
  }
  return outcome;
}

document::Outcome StatementsDialog::writePdf(const QList<Statement>& statements,
                                         const OfficeInfo& office, const StatementRequest& request,
                                         const QString& title) {
  document::Outcome outcome;
  // Copied before the work starts, so the background work does not read the dialog's member. The
  // lambda writes to outcome by reference, so this relies on RunInBackground returning only when
  // the work has ended.
  const QString target = saveDialog_.fileName;
  RunInBackground(this, QStringLiteral("請求書発行"), [&](Progress& progress) {
    progress.setText(QStringLiteral("PDFファイルを作成しています..."));
    outcome = document::WritePdf(target, title,
                                 StatementsDocument(statements, office, request, &progress));
  });
  return outcome;
}

document::Outcome StatementsDialog::print(const QList<Statement>& statements,
                                      const OfficeInfo& office, const StatementRequest& asked,
                                      const QString& title) {
  // A copy, because onPaper belongs to the paper version alone and the caller's request is const.
  StatementRequest request = asked;
  request.onPaper = true;
  // The preview asks for the pages on the window's thread, each time it
  // draws them; they are drawn on a worker thread, as the PDF's are, with
  // the same progress dialog.  The painter begins and ends there too: the
  // fonts it draws with belong to the thread.
  return PrintWithPreview(this, title, [&](QPagedPaintDevice& printer) {
    // Set anew on every drawing, so after several passes of the preview the last device drawn on
    // is the one issueRun reports.
    printedTo_ = PrintTarget(printer);
    document::Outcome outcome;
    RunInBackground(this, QStringLiteral("請求書発行"), [&](Progress& progress) {
      outcome = document::DrawAll(printer, StatementsDocument(statements, office, request, &progress));
    });
    return outcome;
  });
}

void StatementsDialog::reportOutcome(Output output, const document::Outcome& outcome,
                                  const StatementSelection& selection) {
  const StatementKind kind = invoiceOption_->isChecked()   ? StatementKind::Invoice
                             : receiptOption_->isChecked() ? StatementKind::Receipt
                                                        : StatementKind::Both;
  // The people left out come first, then the notes found while selecting; showOutcome prints them
  // below the count in this order.
  QStringList notes;
  if (const QString skipped = SkippedText(kind, selection.skipped); !skipped.isEmpty()) notes << skipped;
  notes << selection.notes;
  showOutcome(output, outcome, static_cast<int>(selection.statements.size()), notes);
  // Only a finished run for the whole list leads to the offer. A single patient's statement, a
  // failure or a cancellation does not.
  if (outcome.status == document::Outcome::Done && shownOption_->isChecked()) offerToCloseMonth();
}

// After the month's statements went out to everyone shown, the month's
// figures are what the patients hold on paper: the dialog offers to close
// it, unless it is closed already or cannot be read.
void StatementsDialog::offerToCloseMonth() {
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    // Both sides are reduced to the start of their month, so the day plays no part: on 5 December
    // the December month can be offered, January cannot.
    if (IsMonthClosed(*db, month_) || MonthStart(month_) > MonthStart(QDate::currentDate())) return;
  } catch (const LedgerError&) {
    // No message here, because the statements were issued and reported already; only the offer is
    // dropped.
    return;
  }
  closeMonthButton_->show();
  closeMonthButton_->setFocus();
}

void StatementsDialog::CloseMonth() {
  const QString question = EraMonthText(month_) +
                           QStringLiteral("までの請求月を締めます。締めた月の請求・入金・残高は"
                                          "変更できなくなります。よろしいですか？");
  // Any answer but Yes leaves everything as it is, with the button still showing.
  if (ShowMessage(MsgIcon::Question, MsgButtons::YesNo, question, this) != MsgAnswer::Yes) return;
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    const QString done = CloseMonths(*db, month_);
    // Hidden only after success, so a month that could not be closed can be tried again from the
    // same button.
    closeMonthButton_->hide();
    // Appended, so the result of the run stays readable above the closing message.
    resultLabel_->setText(resultLabel_->text() + '\n' + done);
    ShowMessage(MsgIcon::Information, MsgButtons::Ok, done, this);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("締められませんでした。\n") + FailureReason(error), this);
  }
}

// What became of a run, in the result line and a message: why it failed,
// that it stopped, or how many people and pages were saved or printed with
// `notes` (who was left out, warnings) below.
void StatementsDialog::showOutcome(Output output, const document::Outcome& outcome, int people,
                                const QStringList& notes) {
  switch (outcome.status) {
    case document::Outcome::Failed:
      resultLabel_->setText(QStringLiteral("発行できませんでした。"));
      ShowMessage(MsgIcon::Error, MsgButtons::Ok, outcome.message, this);
      return;
    case document::Outcome::Cancelled:
      // A cancelled run changes only the result line, with no message box, and the notes are left
      // out as they are for a failure.
      resultLabel_->setText(output == Output::Pdf
                              ? QStringLiteral("中止しました。ファイルは保存していません。")
                              : QStringLiteral("印刷しませんでした。"));
      return;
    case document::Outcome::Done:
      break;
  }
  QStringList lines;
  // The path goes in last: a file name that itself contains %1 or %2 is then not filled in by a
  // later arg call.
  lines << (output == Output::Pdf
                ? QStringLiteral("%1 名分 %2 ページを保存しました。\n%3")
                      .arg(people)
                      .arg(outcome.pages)
                      .arg(QDir::toNativeSeparators(saveDialog_.fileName))
                : QStringLiteral("%1 名分 %2 ページを印刷しました。")
                      .arg(people)
                      .arg(outcome.pages));
  lines << notes;
  resultLabel_->setText(lines.join('\n'));
  ShowMessage(MsgIcon::Information, MsgButtons::Ok, lines.join('\n'), this);
}

// Follows the same course as issue, with the year in place of the billing month and its own
// reading, file name and drawing. It ends in showOutcome directly and not in reportOutcome, so it
// never offers to close the month.
void StatementsDialog::issueYearly(Output output) {
  bool yearOk = false;
  // Text that is not a whole number, an empty field included, clears yearOk and is refused
  // together with years outside 1990 to 2200.
  const int year = yearField_->text().trimmed().toInt(&yearOk);
  if (!yearOk || year < 1990 || year > 2200) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                QStringLiteral("対象年を西暦4桁で入力してください。(例: 2026)"), this);
    yearField_->setFocus();
    return;
  }
  const std::optional<StatementRequest> fields = requestFromFields();
  if (!fields) return;
  // The month and kind in fields are not carried over; the year alone sets the period.
  const YearlyReceiptRequest request{.year = year,
                                     .issueDate = fields->issueDate,
                                     .codes = std::nullopt,
                                     .patientIds = fields->patientIds};
  const std::optional<OfficeInfo> office = readOffice();
  if (!office) return;
  if (const QString problem = PrintingProblem(*office); !problem.isEmpty()) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, problem, this);
    return;
  }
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
  // A problem text means there is nothing to issue, so the run ends before any file is asked for.
  if (!run.problem.isEmpty()) {
    ShowMessage(MsgIcon::Information, MsgButtons::Ok, run.problem, this);
    return;
  }
  // A copy, so the warning about the issuer appears only in the message before the run. The run's
  // own warnings are shown here and again in the notes at the end.
  QStringList warnings = run.warnings;
  if (const QString warning = UnnamedIssuerWarning(*office); !warning.isEmpty()) warnings << warning;
  if (!warnings.isEmpty())
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, warnings.join(QStringLiteral("\n")), this);
  const QString title = QStringLiteral("%1 %2年").arg(YearlyReceiptTitle()).arg(year);
  if (output == Output::Pdf) {
    const QString folder = saveDialog_.fileName.isEmpty()
                               ? QDir::homePath()
                               : QFileInfo(saveDialog_.fileName).absolutePath();
    // Keeps the last used folder, as chooseFile does, but names the file by year, such as
    // 年間領収書_2026年.pdf. Both paths share saveDialog_, so a folder chosen in one is proposed in the
    // other.
    saveDialog_.fileName = QDir(folder).filePath(QStringLiteral("年間領収書_%1年.pdf").arg(year));
    if (!saveDialog_.showSave(this)) return;
  }
  const QString target = output == Output::Pdf ? saveDialog_.fileName : QString();
  const std::optional<document::Outcome> outcome = issueRun(
      output, YearlyRunLog(year, run.receipts, target), YearlyReceiptsToIssue(run.receipts),
      [&](const QHash<std::int32_t, ReceiptNumber>& numbers) {
        const QList<YearlyReceipt> numbered = WithReceiptNumbers(run.receipts, numbers);
        return output == Output::Pdf ? writeYearlyPdf(numbered, *office, request.issueDate, title)
                                     : printYearly(numbered, *office, request.issueDate, title);
      });
  if (!outcome) return;
  QStringList notes;
  if (run.skipped > 0)
    notes << QStringLiteral("%1年の入金のない %2 名は発行していません。").arg(year).arg(run.skipped);
  notes << run.warnings;
  showOutcome(output, *outcome, static_cast<int>(run.receipts.size()), notes);
}

// As in writePdf, the target is copied first and the outcome is filled by the background work
// before it is returned.
document::Outcome StatementsDialog::writeYearlyPdf(const QList<YearlyReceipt>& receipts,
                                                   const OfficeInfo& office, const QDate& issueDate,
                                                   const QString& title) {
  document::Outcome outcome;
  const QString target = saveDialog_.fileName;
  RunInBackground(this, QStringLiteral("請求書発行"), [&](Progress& progress) {
    progress.setText(QStringLiteral("PDFファイルを作成しています..."));
    outcome = document::WritePdf(target, title,
                                 YearlyReceiptsDocument(receipts, office, issueDate, &progress));
  });
  return outcome;
}

document::Outcome StatementsDialog::printYearly(const QList<YearlyReceipt>& receipts,
                                                const OfficeInfo& office, const QDate& issueDate,
                                                const QString& title) {
  // The callback may run several times, once for each drawing the preview asks for. It therefore
  // builds a new document each time and sets printedTo_ again, and the receipts must stay valid
  // until the preview has closed.
  return PrintWithPreview(this, title, [&](QPagedPaintDevice& printer) {
    printedTo_ = PrintTarget(printer);
    document::Outcome drawn;
    RunInBackground(this, QStringLiteral("請求書発行"), [&](Progress& progress) {
      drawn = document::DrawAll(printer, YearlyReceiptsDocument(receipts, office, issueDate, &progress));
    });
    return drawn;
  });
}
