// Loading the patient's seikyu rows of the month into the editor, and saving
// the changed, added and removed rows: the books read and write them
// (ledger/billing_detail), the editor hands over what the user did.

#include <optional>

#include "db/character_set.h"
#include "db/database.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "core/billing_month.h"
#include "ledger/billing_detail/billing_detail.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/billing_detail/billing_detail_editor.h"

namespace {

// The texts a save writes, with the length of their seikyu columns.
struct TextField {
  const char* columnId;
  const char* label;
  int limit;  // characters
};
constexpr TextField kProviderField{"PROVIDER_ID", "事業所番号", 20};
constexpr TextField kItemField{"REMARKS", "項目", 200};

// Characters as the database counts them: a surrogate pair is one.
int characterCount(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

}  // namespace

void BillingDetailEditor::LoadDetails(std::int32_t patientId, const QString& providerId,
                                       const QDate& month) {
  patientId_ = patientId;
  providerId_ = providerId;
  month_ = month;
  loaded_ = false;
  std::optional<DbError> failure;
  {
    BusyCursor busy;
    RedrawOff redrawOff(*list_);
    try {
      std::unique_ptr<Db> db = OpenWorkDatabase();
      ListRows rows = ReadBillingDetailRows(*db, patientId, month);
      LoadRecordsetToGrid(*list_, rows.query(), "FLG", true);
      rows.check();
    } catch (const DbError& error) {
      failure = error;
    }
    // The database's date text shown as the era month: "平成19年12月".  A
    // stored row's provider is never written back, so it takes no typing.
    const int providerCol = list_->colFromId("PROVIDER_ID");
    for (int row = 1; row <= list_->maxRows(); ++row) {
      SetCellTextByID(*list_, "CLAIMDATE", row,
                      FormatEraMonth(GetCellTextByID(*list_, "CLAIMDATE", row)));
      list_->setCellLocked(providerCol, row, true);
    }
  }
  if (failure) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "請求明細を読み込めませんでした。\r\n" + failure->description(), this);
    return;
  }
  loaded_ = true;
}

// All rows and the month's balances in one write: a new id that another
// workstation stores meanwhile is taken again once; rows that another
// workstation holds are waited for a few seconds under the wait pointer, then
// the save gives up.  The rows and their states change only after a save
// went through.
bool BillingDetailEditor::SaveDetails() {
  list_->commitOpenEditor();
  const QString failedFirstLine = "保存に失敗しました。";
  if (const QString tooLong = TextTooLong(); !tooLong.isEmpty()) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok, failedFirstLine + "\r\n" + tooLong, this);
    return false;
  }
  std::optional<MonthBalance> balance;
  try {
    BusyCursor busy;
    balance = SaveBillingDetail(patientId_, month_, Changes());
  } catch (const DbError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                failedFirstLine + "\r\n" + SaveFailureReason(error), this);
    return false;
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok, failedFirstLine + "\r\n" + error.message(), this);
    return false;
  }
  savedBalance_ = balance;
  saved_ = true;
  unsaved_ = false;
  return true;
}

// Every row by its state: an edited row gets its amount and item written, a
// new one is inserted, a removed one deleted.  Provider and month of a
// stored row are never written back.
QList<BillingDetailChange> BillingDetailEditor::Changes() const {
  const ListGrid& grid = *list_;
  QList<BillingDetailChange> changes;
  for (int row = 1; row <= grid.maxRows(); ++row) {
    BillingDetailChange change;
    switch (grid.rowData(row)) {
      case kChanged: change.kind = BillingDetailChange::Edited; break;
      case kAdded: change.kind = BillingDetailChange::Added; break;
      case kRemoved: change.kind = BillingDetailChange::Removed; break;
      default: continue;
    }
    change.row = row;
    bool idIsNumber = false;
    change.id = GetCellTextByID(grid, "ID", row).toInt(&idIsNumber);
    if (!idIsNumber) change.id = -1;
    change.providerId = GetCellTextByID(grid, "PROVIDER_ID", row);
    change.amount = CellMoney(grid, "KINGAKU", row).value_or(Money());
    change.item = GetCellTextByID(grid, "REMARKS", row);
    changes.append(change);
  }
  return changes;
}

// The first text a save would write that is longer than its column, as a
// sentence naming the field and its limit; empty when every text fits.
QString BillingDetailEditor::TextTooLong() const {
  const ListGrid& grid = *list_;
  for (int row = 1; row <= grid.maxRows(); ++row) {
    const std::int32_t state = grid.rowData(row);
    if (state != kChanged && state != kAdded) continue;
    // An edited row gets only its amount and item written.
    const QList<TextField> written = state == kAdded ? QList<TextField>{kProviderField, kItemField}
                                                     : QList<TextField>{kItemField};
    for (const TextField& field : written) {
      const int length = characterCount(GetCellTextByID(grid, field.columnId, row));
      if (length > field.limit)
        return QString("%1行目の%2が%3文字あります。%2は%4文字までです。")
            .arg(row)
            .arg(QString::fromUtf8(field.label))
            .arg(length)
            .arg(field.limit);
    }
  }
  return {};
}

// Why a save failed, in Japanese where the cause is known.
QString BillingDetailEditor::SaveFailureReason(const DbError& error) const {
  if (!IsUnstorableCharacterError(error)) return FailureReason(error);
  QStringList texts;
  const ListGrid& grid = *list_;
  for (int row = 1; row <= grid.maxRows(); ++row) {
    const std::int32_t state = grid.rowData(row);
    if (state == kAdded) texts << GetCellTextByID(grid, "PROVIDER_ID", row);
    if (state == kAdded || state == kChanged) texts << GetCellTextByID(grid, "REMARKS", row);
  }
  QStringList refused;
  QString unread;
  try {
    refused = UnstorableCharacters(*OpenWorkDatabase(), texts);
  } catch (const LedgerError& error) {
    // The characters cannot be named: why not is said instead.
    unread = "\r\n(保存できない文字を調べられませんでした: " + error.message() + ")";
  }
  const QString reason = "データベースの文字コードで保存できない文字があります";
  if (refused.isEmpty()) return reason + "。" + unread;
  return reason + "：" + refused.join("　") + "\r\n別の文字に置き換えてください。";
}
