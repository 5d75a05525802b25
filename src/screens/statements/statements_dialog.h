#pragma once
// 請求書発行: the statements of the balance list's billing month, for the
// selected patient or every patient the list shows, saved as a PDF file or
// printed through the preview.  Opened modally from the balance list.

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/save_file_dialog.h"
#include "document/statements_document.h"
#include "ledger/statements/statement_run.h"
#include "ledger/yearly_receipts/yearly_receipt.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The patients the balance list offers: the current row's and every shown
// row's, in the list's order.
struct ListedPatients {
  std::optional<std::int32_t> current;
  QString currentName;
  QList<std::int32_t> shown;
};

class StatementsDialog : public QDialog {
  Q_OBJECT
 public:
  StatementsDialog(const QDate& month, const ListedPatients& patients, bool currentOnly,
                QWidget* parent = nullptr);

  QRadioButton* currentOption() const { return currentOption_; }
  QRadioButton* shownOption() const { return shownOption_; }
  QLineEdit* issueDateField() const { return issueDateField_; }
  QRadioButton* kindOption(StatementKind kind) const;
  QPushButton* officeButton() const { return officeButton_; }
  // 年間領収書（医療費控除用） and its year; the settings behind it.
  QRadioButton* yearlyOption() const { return yearlyOption_; }
  QLineEdit* yearField() const { return yearField_; }
  QPushButton* deductionButton() const { return deductionButton_; }
  QPushButton* pdfButton() const { return pdfButton_; }
  QPushButton* printButton() const { return printButton_; }
  QPushButton* closeButton() const { return closeButton_; }
  QLabel* resultLabel() const { return resultLabel_; }
  // Offered once a run has issued the month's statements to the patients
  // shown: closes the month (締め) after asking.
  QPushButton* closeMonthButton() const { return closeMonthButton_; }
  SaveFileDialog& saveDialog() { return saveDialog_; }

  // The two commands; each reports its outcome in a message and below the
  // buttons.
  void SaveStatementsPdf();
  void PrintStatements();

 private:
  enum class Output { Pdf, Paper };

  void createControls(bool currentOnly);
  void setTabOrderAndNames();
  void issue(Output output);
  std::optional<StatementRequest> requestFromFields();
  std::optional<OfficeInfo> readOffice();
  std::optional<StatementSelection> readSelection(const StatementRequest& request);
  bool chooseFile(const StatementRequest& request);
  document::Outcome writePdf(const QList<Statement>& statements, const OfficeInfo& office,
                             const StatementRequest& request, const QString& title);
  document::Outcome print(const QList<Statement>& statements, const OfficeInfo& office,
                          const StatementRequest& request, const QString& title);
  void reportOutcome(Output output, const document::Outcome& outcome,
                     const StatementSelection& selection);
  // Draws the pages of a run with its receipts' numbers.
  using DrawNumbered =
      std::function<document::Outcome(const QHash<std::int32_t, ReceiptNumber>& numbers)>;
  // Numbers the run's receipts and logs it, draws it and stores both once
  // the pages are out; nothing when they could not be stored (said).
  std::optional<document::Outcome> issueRun(Output output, const StatementRunLog& log,
                                            const QList<ReceiptToIssue>& receipts,
                                            const DrawNumbered& draw);
  void issueYearly(Output output);
  document::Outcome writeYearlyPdf(const QList<YearlyReceipt>& receipts, const OfficeInfo& office,
                                   const QDate& issueDate, const QString& title);
  document::Outcome printYearly(const QList<YearlyReceipt>& receipts, const OfficeInfo& office,
                                const QDate& issueDate, const QString& title);
  void showOutcome(Output output, const document::Outcome& outcome, int people,
                   const QStringList& notes);
  void offerToCloseMonth();
  void CloseMonth();

  QDate month_;
  ListedPatients patients_;
  QRadioButton* currentOption_ = nullptr;
  QRadioButton* shownOption_ = nullptr;
  QLineEdit* issueDateField_ = nullptr;
  QRadioButton* bothOption_ = nullptr;
  QRadioButton* invoiceOption_ = nullptr;
  QRadioButton* receiptOption_ = nullptr;
  QRadioButton* yearlyOption_ = nullptr;
  QLineEdit* yearField_ = nullptr;
  QPushButton* officeButton_ = nullptr;
  QPushButton* closeMonthButton_ = nullptr;
  QPushButton* deductionButton_ = nullptr;
  QPushButton* pdfButton_ = nullptr;
  QPushButton* printButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QLabel* resultLabel_ = nullptr;
  SaveFileDialog saveDialog_;
  QString printedTo_;  // the printer of the last print, for the run's log
};
