#pragma once
// The patient's ledger card (利用者別元帳): one patient's whole history in one
// register, a line per billing month with the previous balance, what was
// billed and paid and the balance carried on, the selected month's rows
// below it, and the months whose stored balance disagrees with their rows
// marked; on the tab 変更履歴 every recorded change of the patient's billed
// and paid rows.  Read only.
//
// The window, its layout and its commands live in ledger_card_window.cpp, the
// reading and the lists in ledger_card_window_list.cpp, the lists' rows and
// columns in ledger_card_lists.cpp, printing in ledger_card_window_print.cpp;
// the reading in ledger/ledger_card/ledger_card.cpp,
// the rows and their grouping into months in ledger_card_rows.cpp.

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QStringList>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/save_file_dialog.h"
#include "ledger/ledger_card/ledger_card_rows.h"
#include "screens/ledger_card/ledger_card_lists.h"

class Db;
class ListGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class UpDownArrows;

// Opens the ledger card of the patient, modal over `parent`; returns when it is closed.
void ShowLedgerCard(QWidget* parent, std::int32_t patientId);

class LedgerCardWindow : public QDialog {
  Q_OBJECT
 public:
  explicit LedgerCardWindow(QWidget* parent = nullptr);
  ~LedgerCardWindow() override;

  QPushButton* closeButton() const { return closeButton_; }
  QPushButton* showButton() const { return showButton_; }
  QPushButton* exportButton() const { return exportButton_; }
  QPushButton* printButton() const { return printButton_; }
  // The head: the patient's particulars, read only.
  QLineEdit* codeField() const { return codeField_; }
  QLineEdit* nameField() const { return nameField_; }
  QLineEdit* kanaField() const { return kanaField_; }
  QLineEdit* sexField() const { return sexField_; }
  QLineEdit* birthdayField() const { return birthdayField_; }
  // The period: 開始月 and 終了月.
  QLineEdit* fromField() const { return fromField_; }
  QLineEdit* toField() const { return toField_; }
  QLabel* statusLabel() const { return statusLabel_; }
  ListGrid* list() const { return list_; }
  ListGrid* detailList() const { return detailList_; }
  ListGrid* paymentList() const { return paymentList_; }
  // The tabs: 元帳 (the lists above) and 変更履歴.
  QTabWidget* tabs() const { return tabs_; }
  // 変更履歴: the patient's changes of the period's months, oldest first.
  ListGrid* historyList() const { return historyList_; }
  SaveFileDialog& saveDialog() { return saveDialog_; }

  // Reads the patient's card and shows the months of the period the fields
  // hold.  When the card cannot be read the user is told why, whatever was
  // shown stays, and the result is false.
  bool LoadCard(std::int32_t patientId);
  // Shows the months of the period again, read afresh; a period that is no
  // period is refused with a message and the list stays as it was.
  void ShowPeriod();

 private:
  // ledger_card_window.cpp
  void createControls();
  void layoutControls();
  QWidget* cardPage();
  QWidget* historyPage();
  void setTabOrderAndNames();

  // ledger_card_window_list.cpp
  void setupListColumns();
  std::optional<CardPeriod> readPeriod();
  bool readCard(std::int32_t patientId);
  void showHead();
  void fillMonths(const CardPeriod& period);
  void showDetailOfRow(int row);
  void fillHistory(const CardPeriod& period);

  // ledger_card_window_print.cpp
  void PrintCard();

  QPushButton* closeButton_ = nullptr;
  QPushButton* showButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* printButton_ = nullptr;
  QLineEdit* codeField_ = nullptr;
  QLineEdit* nameField_ = nullptr;
  QLineEdit* kanaField_ = nullptr;
  QLineEdit* sexField_ = nullptr;
  QLineEdit* birthdayField_ = nullptr;
  QLineEdit* fromField_ = nullptr;
  QLineEdit* toField_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QLabel* detailLabel_ = nullptr;
  ListGrid* list_ = nullptr;
  CardMonthListModel* model_ = nullptr;
  ListGrid* detailList_ = nullptr;
  CardBilledListModel* detailModel_ = nullptr;
  ListGrid* paymentList_ = nullptr;
  CardPaidListModel* paymentModel_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  ListGrid* historyList_ = nullptr;
  CardHistoryListModel* historyModel_ = nullptr;
  SaveFileDialog saveDialog_;

  std::int32_t patientId_ = 0;
  LedgerCardRows rows_;
  std::vector<CardMonth> months_;
  // What the ledger check found wrong, per claim date: one note per rule.
  QMap<QDate, QStringList> breakNotes_;
  QList<ChangeEntry> history_;
  CardPeriod shownPeriod_;
};
