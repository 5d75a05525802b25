#pragma once
// 帳簿の点検: lists every break of the ledger's consistency rules (see
// ledger/ledger_check.h) with a count per rule, saves the list as an Excel
// file, and repairs the ledger after a confirmation (ledger/ledger_repair.h),
// the old values going to a CSV file in the folder of the backup field
// first.  Opened modally from the balance list.  The check and the repair
// run off the window's thread (RunInBackground).

#include <QDialog>
#include <QMap>
#include <QString>
#include <vector>

#include "ledger/check/ledger_check.h"
#include "platform/save_file_dialog.h"

class ListGrid;
class QLabel;
class QLineEdit;
class QPushButton;

class FrmChoboTenken : public QDialog {
  Q_OBJECT
 public:
  explicit FrmChoboTenken(QWidget* parent = nullptr);
  ~FrmChoboTenken() override;

  // The controls by the names the screen's code uses: cmdJob(0) 点検,
  // cmdJob(1) 修復, cmdJob(3) Excel保存; Text1(0) the backup folder;
  // Label1(1) the count per rule.
  QPushButton* cmdClose() const { return cmdClose_; }
  QPushButton* cmdJob(int index) const { return cmdJob_.value(index); }
  QLabel* Label1(int index) const { return Label1_.value(index); }
  QLineEdit* Text1(int index) const { return Text1_.value(index); }
  ListGrid* fpsList() const { return fpsList_; }
  SaveFileDialog& cdlFile() { return cdlFile_; }

  // Shows the screen modally with the ledger already checked.
  void ShowChecked();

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
  void onJobClicked(int index);
  void showBreaks(const std::vector<LedgerBreak>& breaks,
                  const std::map<std::int32_t, PatientLabel>& patients);

  QPushButton* cmdClose_ = nullptr;
  QMap<int, QPushButton*> cmdJob_;
  QMap<int, QLabel*> Label1_;
  QMap<int, QLineEdit*> Text1_;
  ListGrid* fpsList_ = nullptr;
  SaveFileDialog cdlFile_;
  int progressDelayMs_ = 500;
};
