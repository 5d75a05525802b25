#pragma once
// 口座振替: on its first tab the import of the bank's automatic-debit result
// file (口座振替結果取込), on its second the month's request to the bank
// (依頼データ作成, screens/debit_request).  The import:
// the user picks the file, checks the preview (one row per debit record with
// the patient it names, the month's balance and payment, and the action)
// and stores the ticked rows as the month's payments.  Opened modally from
// the balance list through ImportKouzaFurikae.
//
// The window, its layout and its commands live in frm_kouza_furikae.cpp,
// the file, the preview and its ticks in frm_kouza_furikae_preview.cpp, the
// import of the ticked rows in frm_kouza_furikae_import.cpp; the preview's
// statement is in debit_preview.cpp, the writes in debit_store.cpp.

#include <QDate>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "ledger/debit_import/debit_result_file.h"
#include "platform/save_file_dialog.h"
#include "ledger/debit_import/debit_preview.h"

class Db;
class DebitRequestTab;
class ListGrid;
class QLabel;
class QTabWidget;
class QLineEdit;
class QPushButton;
class UpDownArrows;

class FrmKouzaFurikae : public QDialog {
  Q_OBJECT
 public:
  explicit FrmKouzaFurikae(QWidget* parent = nullptr);
  ~FrmKouzaFurikae() override;

  // The controls, by the names and indexes the screen's code uses:
  // cmdJob(0) 取込, cmdJob(1) ファイル選択, cmdJob(3) Excel保存, cmdJob(4)
  // 口座情報 (of the selected row's patient); Text1(0) the
  // file, Text1(1) 委託者名, Text1(2) 引落日, Text1(3) 請求年月.
  QPushButton* cmdClose() const { return cmdClose_; }
  QPushButton* cmdJob(int index) const { return cmdJob_.value(index); }
  QLabel* Label1(int index) const { return Label1_.value(index); }
  QLineEdit* Text1(int index) const { return Text1_.value(index); }
  UpDownArrows* UpDown1() const { return UpDown1_; }
  QLabel* lblTotals() const { return lblTotals_; }
  ListGrid* fpsList() const { return fpsList_; }
  SaveFileDialog& cdlFile() { return cdlFile_; }
  // The tabs: 結果取込 (the controls above) and 依頼データ作成.
  QTabWidget* tabs() const { return tabs_; }
  DebitRequestTab* requestTab() const { return requestTab_; }

  // Shows the screen modally for the billing month (its first day).  True
  // when an import during this showing stored rows.
  bool ImportKouzaFurikae(const QDate& billingMonth);

  // Reads the file and shows its preview; false (after telling the user why)
  // when the file cannot be read or is refused.
  bool OpenResultFile(const QString& path);
  // Reads the ledger again for the month and the debit date in the fields.
  void RefreshPreview();

  // The import command: asks, stores the ticked rows and returns how many
  // were stored (0 when declined or nothing was ticked, -1 after a failure,
  // which it has reported).
  int ImportTickedRows();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // frm_kouza_furikae.cpp
  void createControls();
  void onJobClicked(int index);
  void chooseFile();
  void openAccountInfo();

  // frm_kouza_furikae_preview.cpp
  void setupListColumns();
  void clearFile();
  std::optional<QDate> fieldMonth() const;
  std::optional<QDate> fieldDebitDate() const;
  void onDebitDateEdited();
  void onMonthMaybeChanged();
  // RefreshPreview on a connection already open (nullptr: a new one).
  void refreshPreviewOn(Db* open);
  void showPreview(const QList<DebitPreviewRow>& rows);
  void fillRow(int gridRow, const DebitPreviewRow& row);
  void onTickChanged(int col, int row, int mode, bool changed);
  void showActionOf(int gridRow);
  void updateTotals();

  // frm_kouza_furikae_import.cpp
  struct TickedRow {
    int previewIndex;
    DebitAction shownAction;
    bool adding;
  };
  QList<TickedRow> tickedRows() const;

  QTabWidget* tabs_ = nullptr;
  QWidget* resultPage_ = nullptr;
  DebitRequestTab* requestTab_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QMap<int, QPushButton*> cmdJob_;
  QMap<int, QLabel*> Label1_;
  QMap<int, QLineEdit*> Text1_;
  UpDownArrows* UpDown1_ = nullptr;
  QLabel* lblTotals_ = nullptr;
  ListGrid* fpsList_ = nullptr;
  SaveFileDialog cdlFile_;

  // The file read, and what the preview was read for.
  std::optional<DebitResultFile> file_;
  QList<DebitPreviewRow> preview_;
  QDate previewMonth_;
  QDate previewDebitDate_;
  // Per preview row, for a 入金済 row the user ticked: add to the payment
  // (true) or replace it (false).
  QMap<int, bool> addingChoice_;
  bool imported_ = false;
};
