#pragma once
// 帳簿の点検: lists every break of the ledger's consistency rules (see
// ledger/check/ledger_check.h) with a count per rule, saves the list as an Excel
// file, and repairs the ledger after a confirmation (ledger/check/ledger_repair.h),
// the old values going to a CSV file in the folder of the backup field
// first.  Opened modally from the balance list.  The check and the repair
// run off the window's thread (RunInBackground).

#include <QDialog>
#include <QMap>
#include <QString>
#include <vector>

#include "ledger/check/ledger_check.h"
#include "platform/save_file_dialog.h"
#include "screens/ledger_check/break_list.h"

class ListGrid;
class QLabel;
class QLineEdit;
class QPushButton;

class LedgerCheckWindow : public QDialog {
  Q_OBJECT
 public:
  explicit LedgerCheckWindow(QWidget* parent = nullptr);
  ~LedgerCheckWindow() override;

  QPushButton* closeButton() const { return closeButton_; }
  QPushButton* exportButton() const { return exportButton_; }
  QPushButton* checkButton() const { return checkButton_; }
  QPushButton* repairButton() const { return repairButton_; }
  QLabel* backupFolderLabel() const { return backupFolderLabel_; }
  QLineEdit* backupFolderField() const { return backupFolderField_; }
  // The count of breaks per rule.
  QLabel* breakCountsLabel() const { return breakCountsLabel_; }
  ListGrid* list() const { return list_; }
  SaveFileDialog& saveDialog() { return saveDialog_; }

  // Shows the screen modally with the ledger already checked.
  void CheckAndShow();

  // 点検: lists every break; false when the check failed (reported).
  bool CheckLedger();
  // 修復: asks, writes the backup and repairs, then lists what remains.
  void RepairLedgerAfterAsking();

  // How long the work runs before its progress dialog appears (tests).
  void setProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createControls();
  void setupListColumns();
  void showBreaks(const std::vector<LedgerBreak>& breaks,
                  const std::map<std::int32_t, PatientLabel>& patients);

  QPushButton* closeButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* checkButton_ = nullptr;
  QPushButton* repairButton_ = nullptr;
  QLabel* backupFolderLabel_ = nullptr;
  QLineEdit* backupFolderField_ = nullptr;
  QLabel* breakCountsLabel_ = nullptr;
  ListGrid* list_ = nullptr;
  BreakListModel* model_ = nullptr;
  SaveFileDialog saveDialog_;
  int progressDelayMs_ = 500;
};
