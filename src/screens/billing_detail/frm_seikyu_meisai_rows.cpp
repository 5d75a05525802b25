// Loading the patient's seikyu rows of the month into the editor, and writing
// the changed, added and removed rows back in one transaction.

#include <QSqlQuery>
#include <optional>

#include "db/character_set.h"
#include "db/database.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "core/billing_month.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/billing_detail/frm_seikyu_meisai.h"

namespace {

// The claim type of a row added by hand.
constexpr std::int32_t kClaimTypeByHand = 100;

// seikyu holds no NULL: an empty cell is stored as the empty text.
QString textValue(const QString& text) { return text.isNull() ? QString("") : text; }

// Amounts travel as plain decimal text and the server converts them, so no
// binary float ever stands between the cell and the column.
const char kAmountParameter[] = "CAST(? AS VARCHAR(40))";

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

void FrmSeikyuMeisai::LoadSeikyuMeisai(std::int32_t patientId, const QString& providerId,
                                       const QDate& month) {
  patientId_ = patientId;
  providerId_ = providerId;
  month_ = month;
  loaded_ = false;
  const QString sql =
      QString("SELECT S.seikyu_id AS ID, S.target_date,"
              " (CAST (S.claim_date AS VARCHAR(16))) AS CLAIMDATE, S.claim_type AS DATATYPE") +
      ", S.provider_id, " + ExactMoneySql("S.kingaku") + " AS KINGAKU, S.remarks, 0 AS FLG" + ",P.PROVIDER_NAME" + " FROM seikyu S" +
      " LEFT JOIN PROVIDER P" + " ON S.PROVIDER_ID=P.PROVIDER_ID" +
      " WHERE patient_id=" + QString::number(patientId) + " AND claim_date=" + SqlDate(month) +
      " ORDER BY target_date, claim_type,seikyu_id";

  std::optional<DbError> failure;
  {
    BusyCursor busy;
    RedrawOff redrawOff(*fpsList_);
    try {
      std::unique_ptr<Db> db = OpenWorkDatabase();
      QSqlQuery rows = db->query(sql);
      LoadRecordsetToGrid(*fpsList_, &rows, "FLG", true);
      CheckQuery(rows);
    } catch (const DbError& error) {
      failure = error;
    }
    // The database's date text shown as the era month: "平成19年12月".  A
    // stored row's provider is never written back, so it takes no typing.
    const int providerCol = fpsList_->colFromId("PROVIDER_ID");
    for (int row = 1; row <= fpsList_->maxRows(); ++row) {
      SetCellTextByID(*fpsList_, "CLAIMDATE", row,
                      FormatEraMonth(GetCellTextByID(*fpsList_, "CLAIMDATE", row)));
      fpsList_->setCellLocked(providerCol, row, true);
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
bool FrmSeikyuMeisai::SaveMeisai() {
  fpsList_->commitOpenEditor();
  const QString failedFirstLine = "保存に失敗しました。";
  if (const QString tooLong = TextTooLong(); !tooLong.isEmpty()) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok, failedFirstLine + "\r\n" + tooLong, this);
    return false;
  }
  std::optional<MonthBalance> balance;
  try {
    BusyCursor busy;
    RunWrite([&](Db& db) {
      const int rowCount = fpsList_->maxRows();
      for (int row = 1; row <= rowCount; ++row) SaveRow(db, row);
      balance = StoreMonthBalance(db, patientId_, month_);
    });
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

// One row by its state: an edited row gets its amount and item written, a
// new one is inserted, a removed one deleted.  Provider and month of a
// stored row are never written back.
void FrmSeikyuMeisai::SaveRow(Db& db, int row) {
  const ListGrid& grid = *fpsList_;
  const QString providerId = GetCellTextByID(grid, "PROVIDER_ID", row);
  const Money amount = CellMoney(grid, "KINGAKU", row).value_or(Money());
  bool idIsNumber = false;
  std::int32_t id = GetCellTextByID(grid, "ID", row).toInt(&idIsNumber);
  if (!idIsNumber) id = -1;
  const QString item = GetCellTextByID(grid, "REMARKS", row);

  switch (grid.rowData(row)) {
    case kChanged:
      // No row changed: another workstation removed it, as a new import of
      // the month does.  Saving the rest would leave the user's edit lost.
      if (db.execPrepared(QString("UPDATE seikyu SET kingaku=") + kAmountParameter +
                              ", remarks=? WHERE seikyu_id=?",
                          {amount.toPlainText(), textValue(SqlText(item)), id}) == 0) {
        throw ConflictError(QString("%1行目の明細は、他の端末で削除されています。\r\n"
                                    "画面を閉じて、明細を開き直してください。")
                                .arg(row));
      }
      break;
    case kAdded:
      InsertMeisaiRow(db, patientId_, month_, QDate::currentDate(), kClaimTypeByHand, providerId,
                      amount, item);
      break;
    case kRemoved:
      if (id != -1) db.exec("DELETE FROM seikyu WHERE seikyu_id=" + QString::number(id));
      break;
    default:
      break;
  }
}

// The new id sees the rows inserted before it in the same transaction, so the
// new rows of one save get consecutive ids in grid order.
void FrmSeikyuMeisai::InsertMeisaiRow(Db& db, std::int32_t patientId, const QDate& month,
                                      const QDate& targetDate, std::int32_t claimType,
                                      const QString& providerId, Money amount,
                                      const QString& item) {
  const std::int32_t newId = NextId(db, "seikyu", "seikyu_id");
  db.execPrepared(
      QString("INSERT INTO seikyu (") +
          "seikyu_id,patient_id,claim_date,target_date,claim_type,provider_id,kingaku,remarks" +
          ") VALUES (?,?,?,?,?,?," + kAmountParameter + ",?)",
      {newId, patientId, month, targetDate, claimType, textValue(providerId),
           amount.toPlainText(), textValue(SqlText(item))});
}

// The first text a save would write that is longer than its column, as a
// sentence naming the field and its limit; empty when every text fits.
QString FrmSeikyuMeisai::TextTooLong() const {
  const ListGrid& grid = *fpsList_;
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
QString FrmSeikyuMeisai::SaveFailureReason(const DbError& error) const {
  if (!IsUnstorableCharacterError(error)) return FailureReason(error);
  QStringList texts;
  const ListGrid& grid = *fpsList_;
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
