#pragma once
// The balance list, the program's main window: one row per listed patient
// with the previous balance, the month's billed and paid amounts and the
// resulting balance.  Payments are typed straight into the list.
//
// The window and its layout live in balance_list_window.cpp, the list loading, the
// zero-row filter and the caption in balance_list_window_list.cpp, the payment entry
// in balance_list_window_payment.cpp, the billing detail editor opened from a billed
// amount in balance_list_window_detail.cpp, the statements screen in
// balance_list_window_statements.cpp, a closed month and the 締め dialog in
// balance_list_window_closing.cpp.  What a row shows and what a typed payment
// stores are the books' (ledger/balances/latest_balances.h,
// ledger/payments/month_payment.h), the patients their reader's
// (ledger/patients/patients.h).

#include <QDate>
#include <QMap>
#include <QString>
#include <QMainWindow>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/money.h"
#include "platform/save_file_dialog.h"

class BalanceListAmounts;
class BalanceListModel;
struct BalanceListRecord;
class DayField;
struct MonthBalance;
struct PatientRecord;
class ListGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDownArrows;

class BalanceListWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit BalanceListWindow(QWidget* parent = nullptr);
  ~BalanceListWindow() override;

  QPushButton* closeButton() const { return closeButton_; }
  QPushButton* searchButton() const { return searchButton_; }
  QPushButton* exportButton() const { return exportButton_; }
  QPushButton* importButton() const { return importButton_; }
  // The buttons beside 終了 that open the other screens.
  QPushButton* checkButton() const { return checkButton_; }
  QPushButton* statementsButton() const { return statementsButton_; }
  QPushButton* ledgerCardButton() const { return ledgerCardButton_; }
  QPushButton* arrearsButton() const { return arrearsButton_; }
  QPushButton* debitButton() const { return debitButton_; }
  QPushButton* transfersButton() const { return transfersButton_; }
  // 締め: closing and reopening billing months.
  QPushButton* closingButton() const { return closingButton_; }
  // What the list says of a closed month; empty for an open one.
  QLabel* closedNotice() const { return closedNotice_; }
  QLabel* monthLabel() const { return monthLabel_; }
  QLineEdit* monthField() const { return monthField_; }
  UpDownArrows* monthArrows() const { return monthArrows_; }
  QLabel* patientCodeLabel() const { return patientCodeLabel_; }
  QLineEdit* patientCodeFilter() const { return patientCodeFilter_; }
  QLabel* kanaLabel() const { return kanaLabel_; }
  QLineEdit* kanaFilter() const { return kanaFilter_; }
  // 入金日: the day a payment typed into the list was received.
  QLabel* paymentDateLabel() const { return paymentDateLabel_; }
  QLineEdit* paymentDateField() const { return paymentDateField_; }
  // 入金方法: how a payment typed into the list came (現金 unless chosen).
  QComboBox* paymentMeansBox() const { return paymentMeansBox_; }
  QCheckBox* hideZeroRowsBox() const { return hideZeroRowsBox_; }
  ListGrid* list() const { return list_; }
  SaveFileDialog& saveDialog() { return saveDialog_; }

  // The first day of the billing month whose rows the list holds.
  QDate ListMonth() const { return listMonth_; }

  void ClearScreen();

  // The list: loads the month of the month field with the filters applied.
  void LoadBalanceList();
  bool IsZeroRow(int row) const;
  void UpdateCaption(const QDate& month, int errorNumber, const QString& description);

  // The row shows the month's balance row as a write stored it.
  void ShowMonthBalance(int row, const MonthBalance& balance);
  // The patient of a row of the list; nothing for a row out of range.
  std::optional<std::int32_t> patientIdOfRow(int row) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // balance_list_window.cpp
  void createControls();
  void setTabOrderAndNames();
  void placeRestoredWindow();
  void followAreaSize(const QSize& area);
  void importMonth();
  void storeTypedPaymentOnQuit();
  void OpenLedgerCard();

  // balance_list_window_list.cpp
  struct RowLookupFailures {
    int rows = 0;          // shown rows whose amounts could not be read
    QString firstReason;   // the database's description of the first failure
  };
  void setupListColumns();
  std::vector<BalanceListRecord> listRecords(const QList<PatientRecord>& patients,
                                             BalanceListAmounts& amounts,
                                             RowLookupFailures& failures) const;
  void reportRowLookupFailures(const RowLookupFailures& failures);
  void onShowZeroToggled();
  void applyZeroRowFilter();

  // balance_list_window_payment.cpp
  void onEditModeChanged(int col, int row, int mode, bool changed);
  void StorePayment(int row);
  QString ShowStoredPayment(int row);

  // balance_list_window_detail.cpp
  void onCellPicked(int col, int row);

  // balance_list_window_statements.cpp
  void OpenStatements(bool currentRowOnly);

  // balance_list_window_closing.cpp
  void showMonthClosed(bool closed);
  void onPaymentRefused(int col);
  void OpenClosing();

  QPushButton* closeButton_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* importButton_ = nullptr;
  QPushButton* checkButton_ = nullptr;
  QPushButton* statementsButton_ = nullptr;
  QPushButton* ledgerCardButton_ = nullptr;
  QPushButton* arrearsButton_ = nullptr;
  QPushButton* debitButton_ = nullptr;
  QPushButton* transfersButton_ = nullptr;
  QPushButton* closingButton_ = nullptr;
  QLabel* closedNotice_ = nullptr;
  QLabel* monthLabel_ = nullptr;
  QLineEdit* monthField_ = nullptr;
  UpDownArrows* monthArrows_ = nullptr;
  QLabel* patientCodeLabel_ = nullptr;
  QLineEdit* patientCodeFilter_ = nullptr;
  QLabel* kanaLabel_ = nullptr;
  QLineEdit* kanaFilter_ = nullptr;
  QLabel* paymentDateLabel_ = nullptr;
  QLineEdit* paymentDateField_ = nullptr;
  DayField* paymentDay_ = nullptr;
  QLabel* paymentMeansLabel_ = nullptr;
  QComboBox* paymentMeansBox_ = nullptr;
  QCheckBox* hideZeroRowsBox_ = nullptr;
  ListGrid* list_ = nullptr;
  BalanceListModel* model_ = nullptr;   // owned by list_
  SaveFileDialog saveDialog_;

  QDate listMonth_;
  // The list's month was closed when it was loaded (or a payment found it so).
  bool listMonthClosed_ = false;
  // The payment as it was when the user started editing it.
  std::optional<Money> paymentBeforeEdit_;
};
