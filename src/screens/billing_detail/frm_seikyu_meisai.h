#pragma once
// The billing detail editor: one patient's seikyu rows of one billing month.
// The user changes amounts and item texts, adds rows and removes rows; all of
// it is written together, in one transaction, when the user saves, and the
// month's balance row and the later months follow in the same transaction.
//
// The window, its buttons, the row states and the close check live in
// frm_seikyu_meisai.cpp, loading and saving the rows in
// frm_seikyu_meisai_rows.cpp; the rows' SQL and the save's rules are the
// books' (ledger/billing_detail/billing_detail.h).

#include <QDate>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

#include "ledger/balances/balance.h"
#include "core/money.h"

struct BillingDetailChange;
class DbError;
class ListGrid;
class QPushButton;

class FrmSeikyuMeisai : public QDialog {
  Q_OBJECT
 public:
  // What each grid row's row data says about the row.
  enum RowState : std::int32_t {
    kLoaded = 0,    // as read from seikyu
    kChanged = 1,   // read from seikyu, then edited
    kAdded = 2,     // added with 新規, not stored yet
    kRemoved = 3,   // read from seikyu, removed with 削除 (the row is hidden)
  };

  explicit FrmSeikyuMeisai(QWidget* parent = nullptr);
  ~FrmSeikyuMeisai() override;

  // The controls, by the names and indexes the screen's code uses.
  QPushButton* cmdJob(int index) const { return cmdJob_.value(index); }
  ListGrid* fpsList() const { return fpsList_; }

  // Fills the list with the patient's rows of the month, whatever their
  // provider.  When they cannot be read the user is told why, and
  // EditMeisai then returns false without showing the editor.
  void LoadSeikyuMeisai(std::int32_t patientId, const QString& providerId, const QDate& month);
  // Shows the editor modally; true when a save succeeded while it was open.
  bool EditMeisai();

  void ClearMeisai();
  // Writes every changed, added and removed row and the balances that follow
  // them in one transaction.  A stored row that another workstation has
  // removed meanwhile fails the whole save.
  bool SaveMeisai();
  // The month's balance row as the last successful save left it.
  const std::optional<MonthBalance>& savedBalance() const { return savedBalance_; }

 public slots:
  // The close box, Escape and 登録 all end here: the close check decides.
  void reject() override;

 private:
  // frm_seikyu_meisai.cpp
  void createControls();
  void setupListColumns();
  void onJobClicked(int index);
  void AddRow();
  void RemoveRow();
  void onEditModeChanged(int col, int row, int mode, bool changed);
  bool MayClose();
  bool KeepOpenEdit();

  // frm_seikyu_meisai_rows.cpp
  QList<BillingDetailChange> Changes() const;
  QString TextTooLong() const;
  QString SaveFailureReason(const DbError& error) const;

  QMap<int, QPushButton*> cmdJob_;
  ListGrid* fpsList_ = nullptr;

  std::int32_t patientId_ = 0;
  QString providerId_;   // kept as given; the list shows every provider
  QDate month_;
  bool loaded_ = false;
  bool saved_ = false;
  bool unsaved_ = false;
  std::optional<MonthBalance> savedBalance_;
};
