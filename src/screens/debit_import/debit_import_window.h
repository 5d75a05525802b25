#pragma once
// 口座振替: on its first tab the import of the bank's automatic-debit result
// file (口座振替結果取込), on its second the month's request to the bank
// (依頼データ作成, screens/debit_request).  The import:
// the user picks the file, checks the preview (one row per debit record with
// the patient it names, the month's balance and payment, and the action)
// and stores the ticked rows as the month's payments.  Opened modally from
// the balance list through ImportDebitResults.
//
// The window, its layout and its commands live in debit_import_window.cpp,
// the file, the preview and its ticks in debit_import_window_preview.cpp, the
// list's model and columns in debit_preview_list.cpp, the import of the
// ticked rows in debit_import_window_import.cpp; the preview's statement is
// in debit_preview.cpp, the writes in debit_store.cpp.

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <optional>

#include "ledger/debit_import/debit_result_file.h"
#include "platform/save_file_dialog.h"
#include "ledger/debit_import/debit_preview.h"

class Db;
class DebitPreviewListModel;
class DebitRequestTab;
class ListGrid;
class QLabel;
class QTabWidget;
class QLineEdit;
class QPushButton;
class UpDownArrows;

class DebitImportWindow : public QDialog {
  Q_OBJECT
 public:
  explicit DebitImportWindow(QWidget* parent = nullptr);
  ~DebitImportWindow() override;

  QPushButton* closeButton() const { return closeButton_; }
  // 口座情報 of the selected row's patient.
  QPushButton* accountButton() const { return accountButton_; }
  QPushButton* exportButton() const { return exportButton_; }
  QPushButton* openFileButton() const { return openFileButton_; }
  QPushButton* importButton() const { return importButton_; }
  QLabel* resultFileLabel() const { return resultFileLabel_; }
  QLineEdit* resultFileField() const { return resultFileField_; }
  QLabel* consignorLabel() const { return consignorLabel_; }
  QLineEdit* consignorField() const { return consignorField_; }
  QLabel* debitDateLabel() const { return debitDateLabel_; }
  QLineEdit* debitDateField() const { return debitDateField_; }
  QLabel* monthLabel() const { return monthLabel_; }
  QLineEdit* monthField() const { return monthField_; }
  UpDownArrows* monthArrows() const { return monthArrows_; }
  QLabel* totalsLabel() const { return totalsLabel_; }
  ListGrid* list() const { return list_; }
  SaveFileDialog& saveDialog() { return saveDialog_; }
  // The tabs: 結果取込 (the controls above) and 依頼データ作成.
  QTabWidget* tabs() const { return tabs_; }
  DebitRequestTab* requestTab() const { return requestTab_; }

  // Shows the screen modally for the billing month (its first day).  True
  // when an import during this showing stored rows.
  bool ImportDebitResults(const QDate& billingMonth);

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
  // debit_import_window.cpp
  void createControls();
  void chooseFile();
  void openAccountInfo();

  // debit_import_window_preview.cpp
  void setupListColumns();
  void clearFile();
  std::optional<QDate> fieldMonth() const;
  std::optional<QDate> fieldDebitDate() const;
  void onDebitDateEdited();
  void onMonthMaybeChanged();
  // RefreshPreview on a connection already open (nullptr: a new one).
  void refreshPreviewOn(Db* open);
  void showPreview(const QList<DebitPreviewRow>& rows);
  void onTickChanged(int col, int row, int mode, bool changed);
  void updateTotals();

  // debit_import_window_import.cpp
  QList<int> tickedRows() const;

  QTabWidget* tabs_ = nullptr;
  QWidget* resultPage_ = nullptr;
  DebitRequestTab* requestTab_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPushButton* accountButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QPushButton* openFileButton_ = nullptr;
  QPushButton* importButton_ = nullptr;
  QLabel* resultFileLabel_ = nullptr;
  QLineEdit* resultFileField_ = nullptr;
  QLabel* consignorLabel_ = nullptr;
  QLineEdit* consignorField_ = nullptr;
  QLabel* debitDateLabel_ = nullptr;
  QLineEdit* debitDateField_ = nullptr;
  QLabel* monthLabel_ = nullptr;
  QLineEdit* monthField_ = nullptr;
  UpDownArrows* monthArrows_ = nullptr;
  QLabel* totalsLabel_ = nullptr;
  ListGrid* list_ = nullptr;
  DebitPreviewListModel* model_ = nullptr;  // owned by list_
  SaveFileDialog saveDialog_;

  // The file read, and what the preview was read for.
  std::optional<DebitResultFile> file_;
  QDate previewMonth_;
  QDate previewDebitDate_;
  bool imported_ = false;
};
