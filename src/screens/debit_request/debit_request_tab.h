#pragma once
// The tab 依頼データ作成 of 口座振替: for a billing month, the patients the
// bank is asked to debit (amount, account, names), apart from them those
// left out and why, and the totals; 作成(&W) writes the 全銀協 request file
// and logs it (ledger/debit_request); 設定(&E) edits the office's settings.

#include <QDate>
#include <QWidget>
#include <optional>

#include "ledger/debit_request/debit_request.h"

struct DebitRequestPrecheck;

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class DebitRequestTab : public QWidget {
  Q_OBJECT
 public:
  explicit DebitRequestTab(QWidget* parent = nullptr);

  QLineEdit* monthField() const { return monthField_; }
  QLineEdit* debitDateField() const { return debitDateField_; }
  QPushButton* showButton() const { return showButton_; }
  QPushButton* settingsButton() const { return settingsButton_; }
  QPushButton* writeButton() const { return writeButton_; }
  QLabel* totalsLabel() const { return totalsLabel_; }
  QTableWidget* rowsTable() const { return rowsTable_; }
  QTableWidget* leftOutTable() const { return leftOutTable_; }

  // Shows the month (its first day): the debit date of the settings, the
  // rows and the left-out patients.
  void ShowMonth(const QDate& month);
  // Reads the month and date in the fields again and shows the rows.
  void RefreshRequest();
  // 作成: refuses a debit date past, warns of one too close and asks before
  // a month requested before, then asks for the file and writes it; true
  // when written.
  bool WriteRequestFile();

 private:
  std::optional<QDate> fieldMonth() const;
  std::optional<QDate> fieldDebitDate() const;
  void showRequest(const DebitRequest& request);
  // Says what stands in the way of writing; true when the request may be
  // written.
  bool confirmRequest(const DebitRequestPrecheck& precheck);

  QLineEdit* monthField_ = nullptr;
  QLineEdit* debitDateField_ = nullptr;
  QPushButton* showButton_ = nullptr;
  QPushButton* settingsButton_ = nullptr;
  QPushButton* writeButton_ = nullptr;
  QLabel* totalsLabel_ = nullptr;
  QTableWidget* rowsTable_ = nullptr;
  QTableWidget* leftOutTable_ = nullptr;
  QString lastFile_;
};
