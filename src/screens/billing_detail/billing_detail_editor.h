#pragma once
// The billing detail editor: one patient's seikyu rows of one billing month.
// The user changes amounts and item texts, adds rows and removes rows; all of
// it is written together, in one transaction, when the user saves, and the
// month's balance row and the later months follow in the same transaction.
//
// The window, its buttons, the row states and the close check live in
// billing_detail_editor.cpp, loading and saving the rows in
// billing_detail_editor_rows.cpp; the rows' SQL and the save's rules are the
// books' (ledger/billing_detail/billing_detail.h).

#include <QDate>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/money.h"
#include "ledger/balances/balance.h"
#include "screens/billing_detail/billing_detail_model.h"

struct BillingDetailChange;
class DbError;
class ListGrid;
class QLabel;
class QPushButton;

class BillingDetailEditor : public QDialog {
  Q_OBJECT
 public:
  explicit BillingDetailEditor(QWidget* parent = nullptr);
  ~BillingDetailEditor() override;

  QPushButton* addButton() const { return addButton_; }
  QPushButton* removeButton() const { return removeButton_; }
  QPushButton* saveButton() const { return saveButton_; }
  ListGrid* list() const { return list_; }
  // Why a closed month's rows take no change; hidden for an open month.
  QLabel* closedNotice() const { return closedNotice_; }
  // What the user has done to a row of the list (rows from 1).
  BillingDetailLine::State lineState(int row) const;

  // Fills the list with the patient's rows of the month, whatever their
  // provider.  When they cannot be read the user is told why, and
  // EditDetails then returns false without showing the editor.
  void LoadDetails(std::int32_t patientId, const QString& providerId, const QDate& month);
  // Shows the editor modally; true when a save succeeded while it was open.
  bool EditDetails();

  void ClearDetails();
  // Writes every changed, added and removed row and the balances that follow
  // them in one transaction.  A stored row that another workstation has
  // removed meanwhile fails the whole save.
  bool SaveDetails();
  // The month's balance row as the last successful save left it.
  const std::optional<MonthBalance>& savedBalance() const { return savedBalance_; }

 public slots:
  // The close box, Escape and 登録 all end here: the close check decides.
  void reject() override;

 private:
  // billing_detail_editor.cpp
  void createControls();
  void setupListColumns();
  void AddRow();
  void RemoveRow();
  void onEditModeChanged(int col, int row, int mode, bool changed);
  bool MayClose();
  bool KeepOpenEdit();
  void showMonthClosed(bool closed);

  // billing_detail_editor_rows.cpp
  QList<BillingDetailChange> Changes() const;
  QString TextTooLong() const;
  QString SaveFailureReason(const DbError& error) const;

  QPushButton* addButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  ListGrid* list_ = nullptr;
  QLabel* closedNotice_ = nullptr;
  BillingDetailModel* model_ = nullptr;   // owned by list_

  std::int32_t patientId_ = 0;
  QString providerId_;   // kept as given; the list shows every provider
  QDate month_;
  bool loaded_ = false;
  // The month was closed when its rows were loaded: nothing can be changed.
  bool monthClosed_ = false;
  bool saved_ = false;
  bool unsaved_ = false;
  std::optional<MonthBalance> savedBalance_;
};
