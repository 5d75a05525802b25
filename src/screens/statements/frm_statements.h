#pragma once
// 請求書発行: the statements of the balance list's billing month, for the
// selected patient or every patient the list shows, saved as a PDF file or
// printed through the preview.  Opened modally from the balance list.

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/save_file_dialog.h"
#include "document/statements_document.h"
#include "ledger/statements/statement_run.h"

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

class FrmStatements : public QDialog {
  Q_OBJECT
 public:
  FrmStatements(const QDate& month, const ListedPatients& patients, bool currentOnly,
                QWidget* parent = nullptr);

  QRadioButton* optCurrent() const { return optCurrent_; }
  QRadioButton* optShown() const { return optShown_; }
  QLineEdit* txtIssueDate() const { return txtIssueDate_; }
  QRadioButton* optKind(StatementKind kind) const;
  QPushButton* cmdOffice() const { return cmdOffice_; }
  // 年間領収書（医療費控除用） and its year; the settings behind it.
  QRadioButton* optYearly() const { return optYearly_; }
  QLineEdit* txtYear() const { return txtYear_; }
  QPushButton* cmdDeduction() const { return cmdDeduction_; }
  QPushButton* cmdPdf() const { return cmdPdf_; }
  QPushButton* cmdPrint() const { return cmdPrint_; }
  QPushButton* cmdClose() const { return cmdClose_; }
  QLabel* lblResult() const { return lblResult_; }
  SaveFileDialog& cdlFile() { return cdlFile_; }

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
  void issueYearly(Output output);
  void showOutcome(Output output, const document::Outcome& outcome, int people,
                   const QStringList& notes);

  QDate month_;
  ListedPatients patients_;
  QRadioButton* optCurrent_ = nullptr;
  QRadioButton* optShown_ = nullptr;
  QLineEdit* txtIssueDate_ = nullptr;
  QRadioButton* optBoth_ = nullptr;
  QRadioButton* optInvoice_ = nullptr;
  QRadioButton* optReceipt_ = nullptr;
  QRadioButton* optYearly_ = nullptr;
  QLineEdit* txtYear_ = nullptr;
  QPushButton* cmdOffice_ = nullptr;
  QPushButton* cmdDeduction_ = nullptr;
  QPushButton* cmdPdf_ = nullptr;
  QPushButton* cmdPrint_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QLabel* lblResult_ = nullptr;
  SaveFileDialog cdlFile_;
};
