#pragma once
// The balance list, the program's main window: one row per listed patient
// with the previous balance, the month's billed and paid amounts and the
// resulting balance.  Payments are typed straight into the list.
//
// The window and its layout live in frm_zandaka.cpp, the list loading, the
// zero-row filter and the caption in frm_zandaka_list.cpp, the payment entry
// in frm_zandaka_payment.cpp, the billing detail editor opened from a billed
// amount in frm_zandaka_detail.cpp, the statements screen in
// frm_zandaka_statements.cpp.  What a row shows and what a typed payment
// stores are the books' (ledger/balances/latest_balances.h,
// ledger/payments/month_payment.h), the patients their reader's
// (ledger/patients/patients.h).

#include <QDate>
#include <QMap>
#include <QString>
#include <QMainWindow>
#include <cstdint>
#include <optional>

#include "platform/save_file_dialog.h"

class BalanceListAmounts;
class DayField;
struct MonthBalance;
struct ShownBalance;
class ListGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDownArrows;

class FrmZandaka : public QMainWindow {
  Q_OBJECT
 public:
  explicit FrmZandaka(QWidget* parent = nullptr);
  ~FrmZandaka() override;

  // The controls, by the names and indexes the screen's code uses.
  QPushButton* cmdClose() const { return cmdClose_; }
  QPushButton* cmdJob(int index) const { return cmdJob_.value(index); }
  // The buttons of the additions beyond the list's own jobs, by slot.
  QPushButton* cmdAddition(int slot) const { return cmdAddition_.value(slot); }
  QLabel* Label1(int index) const { return Label1_.value(index); }
  QLineEdit* Text1(int index) const { return Text1_.value(index); }
  UpDownArrows* UpDown1() const { return UpDown1_; }
  // 入金日: the day a payment typed into the list was received.
  QLabel* paymentDateLabel() const { return paymentDateLabel_; }
  QLineEdit* paymentDateField() const { return paymentDateField_; }
  QCheckBox* chkShow0() const { return chkShow0_; }
  ListGrid* fpsList() const { return fpsList_; }
  SaveFileDialog& cdlFile() { return cdlFile_; }

  // The first day of the billing month whose rows the list holds.
  QDate ListMonth() const { return listMonth_; }

  void ClearScreen();

  // The list: loads the month of the month field with the filters applied.
  void LoadZandakaList();
  bool IsZeroRow(int row) const;
  void UpdateCaption(const QDate& month, int errorNumber, const QString& description);

  // The row shows the month's balance row as a write stored it.
  void ShowMonthBalance(int row, const MonthBalance& balance);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // frm_zandaka.cpp
  void createControls();
  void setTabOrderAndNames();
  void placeRestoredWindow();
  void followAreaSize(const QSize& area);
  void onJobClicked(int index);
  void storeTypedPaymentOnQuit();
  void OpenLedgerCard();

  // frm_zandaka_list.cpp
  struct RowLookupFailures {
    int rows = 0;          // shown rows whose amounts could not be read
    QString firstReason;   // the database's description of the first failure
  };
  void setupListColumns();
  void fillListRows(BalanceListAmounts& amounts, RowLookupFailures& failures);
  void showRowBalance(int row, const ShownBalance& shown);
  void reportRowLookupFailures(const RowLookupFailures& failures);
  bool rowIsFilteredOut(int row, const QString& kana) const;
  void onShowZeroToggled();
  void applyZeroRowFilter();

  // frm_zandaka_payment.cpp
  void onEditModeChanged(int col, int row, int mode, bool changed);
  void StorePayment(int row);
  QString ShowStoredPayment(int row);

  // frm_zandaka_detail.cpp
  void onCellPicked(int col, int row);

  // frm_zandaka_statements.cpp
  void OpenStatements(bool currentRowOnly);

  QPushButton* cmdClose_ = nullptr;
  QMap<int, QPushButton*> cmdJob_;
  QMap<int, QPushButton*> cmdAddition_;
  QMap<int, QLabel*> Label1_;
  QMap<int, QLineEdit*> Text1_;
  UpDownArrows* UpDown1_ = nullptr;
  QLabel* paymentDateLabel_ = nullptr;
  QLineEdit* paymentDateField_ = nullptr;
  DayField* paymentDay_ = nullptr;
  QCheckBox* chkShow0_ = nullptr;
  ListGrid* fpsList_ = nullptr;
  SaveFileDialog cdlFile_;

  QDate listMonth_;
  // NYUKIN as it was when the user started editing it.
  QString nyukinBeforeEdit_;
};
