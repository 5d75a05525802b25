#pragma once
// The billing import screen: a billing month's billed amounts as the billing
// product holds them, one row per patient, service month and provider; the
// user ticks rows and imports them into the ledger.  Opened modally from the
// balance list through ImportSeikyuInfo.
//
// The window, its layout and its commands live in frm_horo_seikyu.cpp, the
// list in frm_horo_seikyu_search.cpp, the import command in
// frm_horo_seikyu_import.cpp.  What the search reads and what the import
// stores are the books' (src/ledger/billing_import: seikyu_query for the
// search, seikyu_import for the import).

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "platform/save_file_dialog.h"

class ListGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDownArrows;
struct BilledAmountRow;
struct ImportRowValues;

class FrmHoroSeikyu : public QDialog {
  Q_OBJECT
 public:
  explicit FrmHoroSeikyu(QWidget* parent = nullptr);
  ~FrmHoroSeikyu() override;

  // The controls, by the names and indexes the screen's code uses.
  QPushButton* cmdClose() const { return cmdClose_; }
  QPushButton* cmdJob(int index) const { return cmdJob_.value(index); }
  QLabel* Label1(int index) const { return Label1_.value(index); }
  QLineEdit* Text1(int index) const { return Text1_.value(index); }
  UpDownArrows* UpDown1() const { return UpDown1_; }
  ListGrid* fpsList() const { return fpsList_; }
  SaveFileDialog& cdlFile() { return cdlFile_; }

  // Shows the screen modally for the billing month (its first day), with the
  // month's list already searched.  True when an import during this showing
  // stored rows.
  bool ImportSeikyuInfo(const QDate& targetMonth);

  void ClearScreen();
  void SearchSeikyuInfo();

  // The import command: asks, runs the import over the ticked rows and
  // returns how many were imported (0 when declined, cancelled or refused
  // because the field no longer shows the searched month; -1 after a
  // failure, which it has reported).  The rows are stored under the month
  // that was searched.
  int ImportSeikyu();

  // An import that runs longer than this shows its progress with a Cancel
  // button.
  void setProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

  // The billing month whose claims the list holds: nothing before a search
  // and after a failed one.
  std::optional<QDate> searchedMonth() const { return searchedMonth_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // frm_horo_seikyu.cpp
  void createControls();
  void placeWindow();
  void onJobClicked(int index);
  void onCellPicked(int col, int row);

  // frm_horo_seikyu_search.cpp
  void setupListColumns();
  void showRows(const QList<BilledAmountRow>& rows);
  void completeRows();

  // frm_horo_seikyu_import.cpp
  bool listShowsFieldMonth();
  int ImportSelectedRows();
  ImportRowValues readImportRow(int row, QHash<QString, QDate>& serviceMonths) const;
  bool isTicked(int row) const;

  QPushButton* cmdClose_ = nullptr;
  QMap<int, QPushButton*> cmdJob_;
  QMap<int, QLabel*> Label1_;
  QMap<int, QLineEdit*> Text1_;
  UpDownArrows* UpDown1_ = nullptr;
  ListGrid* fpsList_ = nullptr;
  SaveFileDialog cdlFile_;

  // An import during the current showing stored rows.
  bool imported_ = false;
  std::optional<QDate> searchedMonth_;
  int progressDelayMs_ = 500;
};
