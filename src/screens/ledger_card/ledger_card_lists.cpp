/*
 * Turns the ledger card's records into the texts of its grids. For each list, columns() gives the
 * headings and widths, and showRecord writes the cells of one record, addressed by a row counted
 * from 1 and a column enum. The columns stand in the same order as the values of their enum, and
 * the two must be changed together. The helpers on top give missing dates, amounts and claim types
 * an empty text, so that these cells stay blank.
 */
#include "screens/ledger_card/ledger_card_lists.h"

namespace {

QString dateText(const QDate& date) { return date.isValid() ? date.toString("yyyy/MM/dd") : QString(); }

// An absent amount gives an empty text and not a zero, which keeps "nothing recorded" apart from
// an amount of nought.
QString amountText(const std::optional<Money>& amount) {
  return amount ? amount->toPlainText() : QString();
}

// A code without a name here is shown as its number, so the row still tells what is stored; no
// code at all leaves the cell blank.
QString claimTypeText(const std::optional<std::int32_t>& claimType) {
  if (!claimType) return {};
  switch (*claimType) {
    case kClaimTypeCare: return "介護";
    case kClaimTypeSelfPay: return "自費";
    case kClaimTypeByHand: return "手入力";
    default: return QString::number(*claimType);
  }
}

// Widths in characters of the grid's font: an era month with a day, an
// amount of eight digits with its separators, a date.
constexpr double kMonthWidth = 19;
// 99,999,999 takes ten characters, which leaves three to spare.
constexpr double kAmountWidth = 13;
constexpr double kDateWidth = 13;

// Takes the money column as MoneyColumn makes it and replaces only its width, so the amounts of
// all these lists are equally wide.
ColumnSpec amountColumn(const QString& id, const QString& header) {
  ColumnSpec column = MoneyColumn(id, header);
  column.widthChars = kAmountWidth;
  return column;
}

}  // namespace

QList<ColumnSpec> CardMonthListModel::columns() {
  return {
      TextColumn("claimDate", "請求日付", 0, true),
      TextColumn("claimMonth", "請求年月", kMonthWidth),
      amountColumn("previousBalance", "前月残高"),
      amountColumn("careBilled", "請求額(介護)"),
      amountColumn("selfPayBilled", "請求額(自費)"),
      amountColumn("billed", "請求額計"),
      amountColumn("paid", "入金額"),
      TextColumn("paidOn", "入金日", kDateWidth),
      amountColumn("carriedForward", "差引残高"),
      TextColumn("checkNotes", "点検", 80),
  };
}

// Rows count from 1, so with five records 0 and 6 both give null. The result points into the
// model's own record and must not be kept once the records are replaced.
const CardMonthLine* CardMonthListModel::monthOfRow(int row) const {
  if (row < 1 || row > recordCount()) return nullptr;
  return std::get_if<CardMonthLine>(&record(row));
}

void CardMonthListModel::showRecord(int row) {
  // The totals row is taken care of first; the variant has just two alternatives, so the std::get
  // below cannot throw.
  if (const auto* totals = std::get_if<CardTotals>(&record(row))) {
    showTotals(row, *totals);
    return;
  }
  const CardMonthLine& line = std::get<CardMonthLine>(record(row));
  const CardMonth& month = line.month;
  const std::optional<CardBalanceRow>& balance = month.balance;
  show(row, CardMonthColumn::ClaimDate, dateText(month.claimDate));
  show(row, CardMonthColumn::ClaimMonth, CardMonthText(month.claimDate));
  // Blank in two cases: the month has no balance row, or the row has no previous balance. The
  // carried forward balance follows the same rule.
  show(row, CardMonthColumn::PreviousBalance,
       amountText(balance ? balance->previousBalance : std::nullopt));
  show(row, CardMonthColumn::CareBilled, amountText(month.careBilled));
  show(row, CardMonthColumn::SelfPayBilled, amountText(month.selfPaidBilled));
  show(row, CardMonthColumn::Billed, amountText(month.billedShown()));
  show(row, CardMonthColumn::Paid, amountText(month.paidShown()));
  // A month without a payment date is given an invalid QDate, which dateText turns into a blank.
  show(row, CardMonthColumn::PaidOn, dateText(month.paidOn.value_or(QDate())));
  show(row, CardMonthColumn::CarriedForward,
       amountText(balance ? balance->carriedForward : std::nullopt));
  show(row, CardMonthColumn::CheckNotes, line.notes.join(" / "));
  // Marks count rows from 0 while show counts them from 1, so row 1 gets mark 0. The mark has one
  // note per line where the cell joins them with slashes; a month without notes passes an empty
  // text.
  setRowMark(row - 1, line.notes.join("\n"));
}

// Writes only the sums and the caption. Dates, previous balance and notes have no total, and the
// total balance goes under the carried forward column.
void CardMonthListModel::showTotals(int row, const CardTotals& totals) {
  show(row, CardMonthColumn::ClaimMonth, "合計");
  show(row, CardMonthColumn::CareBilled, amountText(totals.careBilled));
  show(row, CardMonthColumn::SelfPayBilled, amountText(totals.selfPaidBilled));
  show(row, CardMonthColumn::Billed, amountText(totals.billed));
  show(row, CardMonthColumn::Paid, amountText(totals.paid));
  show(row, CardMonthColumn::CarriedForward, amountText(totals.balance));
}

QList<ColumnSpec> CardBilledListModel::columns() {
  return {
      TextColumn("serviceMonth", "サービス提供月", kMonthWidth),
      TextColumn("providerId", "事業所番号", 0, true),
      TextColumn("providerName", "事業所名", 18.75),
      TextColumn("claimType", "種類", 6),
      amountColumn("amount", "金額"),
      TextColumn("remarks", "項目", 36),
  };
}

void CardBilledListModel::showRecord(int row) {
  const CardBilledRow& billed = record(row);
  // An invalid month is caught here and never passed to CardMonthText.
  show(row, CardBilledColumn::ServiceMonth,
       billed.serviceMonth.isValid() ? CardMonthText(billed.serviceMonth) : QString());
  show(row, CardBilledColumn::ProviderId, billed.providerId);
  show(row, CardBilledColumn::ProviderName, billed.providerName);
  show(row, CardBilledColumn::ClaimType, claimTypeText(billed.claimType));
  show(row, CardBilledColumn::Amount, amountText(billed.amount));
  show(row, CardBilledColumn::Remarks, billed.remarks);
}

QList<ColumnSpec> CardPaidListModel::columns() {
  return {
      TextColumn("paidOn", "入金日", kDateWidth),
      amountColumn("amount", "入金額"),
  };
}

void CardPaidListModel::showRecord(int row) {
  const CardPaidRow& paid = record(row);
  show(row, CardPaidColumn::PaidOn, dateText(paid.paidOn));
  show(row, CardPaidColumn::Amount, amountText(paid.amount));
}

QList<ColumnSpec> CardHistoryListModel::columns() {
  return {
      TextColumn("changedAt", "日時", 19),
      TextColumn("operation", "操作", 24),
      TextColumn("billingMonth", "請求月", kMonthWidth),
      TextColumn("description", "内容", 60),
      TextColumn("workstation", "端末/ユーザー", 24),
  };
}

// The operation with what it worked on: 請求取込（令和8年11月）.
void CardHistoryListModel::showRecord(int row) {
  const ChangeEntry& entry = record(row);
  show(row, CardHistoryColumn::ChangedAt, entry.changedAt.toString("yyyy/MM/dd HH:mm:ss"));
  // Without a detail the operation stands alone, so no empty brackets appear.
  show(row, CardHistoryColumn::Operation,
       entry.detail.isEmpty() ? entry.operation : entry.operation + "（" + entry.detail + "）");
  // An entry that belongs to no billing month leaves the cell blank.
  show(row, CardHistoryColumn::BillingMonth,
       entry.billingMonth.isValid() ? CardMonthText(entry.billingMonth) : QString());
  show(row, CardHistoryColumn::Description, DescribeChange(entry));
  show(row, CardHistoryColumn::Workstation, entry.machine + " / " + entry.osUser);
}
