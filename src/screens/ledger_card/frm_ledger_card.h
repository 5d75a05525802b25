#pragma once
// The patient's ledger card (利用者別元帳): one patient's whole history in one
// register, a line per billing month with the previous balance, what was
// billed and paid and the balance carried on, the selected month's rows
// below it, and the months whose stored balance disagrees with their rows
// marked.  Read only.
//
// The window, its layout and its commands live in frm_ledger_card.cpp, the
// reading and the lists in frm_ledger_card_list.cpp, printing in
// frm_ledger_card_print.cpp; the reading in ledger/ledger_card/ledger_card.cpp,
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

class Db;
class ListGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDownArrows;

// Opens the ledger card of the patient, modal over `parent`; returns when it is closed.
void ShowLedgerCard(QWidget* parent, std::int32_t patientId);

class FrmLedgerCard : public QDialog {
  Q_OBJECT
 public:
  // The fields of the head, by index.
  enum HeadField { kCode = 0, kName, kKana, kSex, kBirthday };
  // The period's ends, by index of Text1.
  enum PeriodEnd { kFrom = 0, kTo = 1 };
  // The buttons, by index of cmdJob.
  enum Job { kShow = 0, kExcel = 1, kPrint = 2 };

  explicit FrmLedgerCard(QWidget* parent = nullptr);
  ~FrmLedgerCard() override;

  // The controls, by the names and indexes the screen's code uses.
  QPushButton* cmdClose() const { return cmdClose_; }
  QPushButton* cmdJob(int index) const { return cmdJob_.value(index); }
  QLineEdit* Head(int index) const { return head_.value(index); }
  QLineEdit* Text1(int index) const { return Text1_.value(index); }
  QLabel* lblStatus() const { return lblStatus_; }
  ListGrid* fpsList() const { return fpsList_; }
  ListGrid* fpsDetail() const { return fpsDetail_; }
  ListGrid* fpsNyukin() const { return fpsNyukin_; }
  SaveFileDialog& cdlFile() { return cdlFile_; }

  // Reads the patient's card and shows the months of the period the fields
  // hold.  When the card cannot be read the user is told why, whatever was
  // shown stays, and the result is false.
  bool LoadCard(std::int32_t patientId);
  // Shows the months of the period again, read afresh; a period that is no
  // period is refused with a message and the list stays as it was.
  void ShowPeriod();

 private:
  // frm_ledger_card.cpp
  void createControls();
  void layoutControls();
  void setTabOrderAndNames();
  void onJobClicked(int index);

  // frm_ledger_card_list.cpp
  void setupListColumns();
  std::optional<CardPeriod> readPeriod();
  bool readCard(std::int32_t patientId);
  void showHead();
  void fillMonths(const CardPeriod& period);
  void fillMonthRow(int row, const CardMonth& month);
  // The month a row of the list shows; nothing for the totals row.
  const CardMonth* monthOfRow(int row) const;
  void fillTotalsRow(int row, const std::vector<const CardMonth*>& shown);
  void showDetailOfRow(int row);

  // frm_ledger_card_print.cpp
  void PrintCard();

  QPushButton* cmdClose_ = nullptr;
  QMap<int, QPushButton*> cmdJob_;
  QMap<int, QLineEdit*> head_;
  QMap<int, QLineEdit*> Text1_;
  QMap<int, UpDownArrows*> UpDown1_;
  QLabel* lblStatus_ = nullptr;
  QLabel* lblDetail_ = nullptr;
  ListGrid* fpsList_ = nullptr;
  ListGrid* fpsDetail_ = nullptr;
  ListGrid* fpsNyukin_ = nullptr;
  SaveFileDialog cdlFile_;

  std::int32_t patientId_ = 0;
  LedgerCardRows rows_;
  std::vector<CardMonth> months_;
  // What the ledger check found wrong, per claim date: one note per rule.
  QMap<QDate, QStringList> breakNotes_;
  CardPeriod shownPeriod_;
};
