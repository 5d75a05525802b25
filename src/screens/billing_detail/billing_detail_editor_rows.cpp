// Loading the patient's seikyu rows of the month into the editor, and saving
// the changed, added and removed rows: the books read and write them
// (ledger/billing_detail), the editor hands over what the user did.

#include <optional>

#include "db/character_set.h"
#include "db/database.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "ledger/billing_detail/billing_detail.h"
#include "ledger/closing/ledger_close.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/billing_detail/billing_detail_editor.h"

namespace {

// The texts a save writes, with the length of their seikyu columns.
struct TextField {
  BillingDetailColumn column;
  const char* label;
  int limit;  // characters
};
constexpr TextField kProviderField{BillingDetailColumn::ProviderId, "事業所番号", 20};
constexpr TextField kItemField{BillingDetailColumn::Item, "項目", 200};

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
  bool closed = false;
  {
    BusyCursor busy;
    RedrawOff redrawOff(*list_);
    try {
      std::unique_ptr<Db> db = OpenWorkDatabase();
      closed = IsMonthClosed(*db, month);
      model_->setReadOnly(closed);
      std::vector<BillingDetailLine> lines;
      for (const BillingDetailRow& row : ReadBillingDetailRows(*db, patientId, month))
        lines.push_back({BillingDetailLine::Loaded, row});
      model_->setRecords(std::move(lines));
    } catch (const DbError& error) {
      failure = error;
    }
  }
  if (failure) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "請求明細を読み込めませんでした。\r\n" + failure->description(), this);
    return;
  }
  showMonthClosed(closed);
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
  QList<BillingDetailChange> changes;
  for (int row = 1; row <= model_->recordCount(); ++row) {
    const BillingDetailLine& line = model_->record(row);
    BillingDetailChange change;
    switch (line.state) {
      case BillingDetailLine::Changed: change.kind = BillingDetailChange::Edited; break;
      case BillingDetailLine::Added: change.kind = BillingDetailChange::Added; break;
      case BillingDetailLine::Removed: change.kind = BillingDetailChange::Removed; break;
      case BillingDetailLine::Loaded: continue;
    }
    change.row = row;
    change.id = line.state == BillingDetailLine::Added ? -1 : line.stored.id;
    change.providerId = model_->text(row, BillingDetailColumn::ProviderId);
    change.amount = model_->amount(row, BillingDetailColumn::Amount).value_or(Money());
    change.item = model_->text(row, BillingDetailColumn::Item);
    changes.append(change);
  }
  return changes;
}

// The first text a save would write that is longer than its column, as a
// sentence naming the field and its limit; empty when every text fits.
QString BillingDetailEditor::TextTooLong() const {
  for (int row = 1; row <= model_->recordCount(); ++row) {
    const BillingDetailLine::State state = model_->record(row).state;
    if (state != BillingDetailLine::Changed && state != BillingDetailLine::Added) continue;
    // An edited row gets only its amount and item written.
    const QList<TextField> written = state == BillingDetailLine::Added
                                         ? QList<TextField>{kProviderField, kItemField}
                                         : QList<TextField>{kItemField};
    for (const TextField& field : written) {
      const int length = characterCount(model_->text(row, field.column));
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
  for (int row = 1; row <= model_->recordCount(); ++row) {
    const BillingDetailLine::State state = model_->record(row).state;
    if (state == BillingDetailLine::Added) texts << model_->text(row, BillingDetailColumn::ProviderId);
    if (state == BillingDetailLine::Added || state == BillingDetailLine::Changed)
      texts << model_->text(row, BillingDetailColumn::Item);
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
