// Reading the card and showing it: the head, the months of the period with
// their totals and marks, and the selected month's rows.

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "db/database.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "grid/redraw_off.h"
#include "core/billing_month.h"
#include "platform/busy_cursor.h"
#include "platform/platform.h"
#include "screens/common/month_field.h"
#include "screens/common/patient_text.h"
#include "screens/ledger_card/ledger_card_window.h"
#include "ledger/ledger_card/ledger_card.h"

namespace {

// The row data of the totals row; month rows hold their month's index.
constexpr std::int32_t kTotalsRow = -1;

QString dateText(const QDate& date) { return date.isValid() ? date.toString("yyyy/MM/dd") : QString(); }

QVariant amountValue(const std::optional<Money>& amount) {
  return amount ? QVariant(amount->toPlainText()) : QVariant(QString());
}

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
constexpr double kAmountWidth = 13;
constexpr double kDateWidth = 13;

ColumnSpec amountColumn(const QString& id, const QString& header) {
  ColumnSpec column = MoneyColumn(id, header);
  column.widthChars = kAmountWidth;
  return column;
}

}  // namespace

void LedgerCardWindow::setupListColumns() {
  list_->setColumns({
      TextColumn("CLAIM_DATE", "請求日付", 0, true),
      TextColumn("CLAIM_MONTH", "請求年月", kMonthWidth),
      amountColumn("ZENZAN", "前月残高"),
      amountColumn("SEIKYU_KAIGO", "請求額(介護)"),
      amountColumn("SEIKYU_JIHI", "請求額(自費)"),
      amountColumn("SEIKYU", "請求額計"),
      amountColumn("NYUKIN", "入金額"),
      TextColumn("NYUKIN_DATE", "入金日", kDateWidth),
      amountColumn("KURIKOSHI", "差引残高"),
      TextColumn("CHECK", "点検", 80),
  });
  detailList_->setColumns({
      TextColumn("TARGET_MONTH", "サービス提供月", kMonthWidth),
      TextColumn("PROVIDER_ID", "事業所番号", 0, true),
      TextColumn("PROVIDER_NAME", "事業所名", 18.75),
      TextColumn("CLAIM_TYPE", "種類", 6),
      amountColumn("KINGAKU", "金額"),
      TextColumn("REMARKS", "項目", 36),
  });
  paymentList_->setColumns({
      TextColumn("NYUKIN_DATE", "入金日", kDateWidth),
      amountColumn("KINGAKU", "入金額"),
  });
  list_->setMaxRows(0);
  detailList_->setMaxRows(0);
  paymentList_->setMaxRows(0);
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { showDetailOfRow(current.row() + 1); });
}

bool LedgerCardWindow::LoadCard(std::int32_t patientId) {
  const std::optional<CardPeriod> period = readPeriod();
  if (!period || !readCard(patientId)) return false;
  showHead();
  fillMonths(*period);
  list_->setFocus();
  return true;
}

void LedgerCardWindow::ShowPeriod() {
  const std::optional<CardPeriod> period = readPeriod();
  if (!period || !readCard(patientId_)) return;
  showHead();
  fillMonths(*period);
}

// Each end empty (open) or a month in any form the month fields read; the
// start not after the end.
std::optional<CardPeriod> LedgerCardWindow::readPeriod() {
  CardPeriod period;
  for (const auto& [box, end] : {std::pair{fromField_, &period.from}, std::pair{toField_, &period.to}}) {
    if (box->text().trimmed().isEmpty()) continue;
    const std::optional<QDate> date = ParseDateText(box->text());
    if (!date) {
      WarnNotAMonth(this);
      box->setFocus();
      return std::nullopt;
    }
    box->setText(EraMonthText(*date));
    *end = MonthStart(*date);
  }
  if (period.from && period.to && *period.from > *period.to) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, "開始月が終了月より後になっています。", this);
    fromField_->setFocus();
    return std::nullopt;
  }
  return period;
}

// Everything is read before anything is shown, in one snapshot: a failure
// leaves the card as it was.
bool LedgerCardWindow::readCard(std::int32_t patientId) {
  LedgerCard card;
  try {
    BusyCursor busy;
    card = ReadLedgerCard(*OpenWorkDatabase(), patientId);
  } catch (const DbError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                "元帳を読み込めませんでした。\r\n" + FailureReason(error), this);
    return false;
  }
  patientId_ = patientId;
  rows_ = std::move(card.rows);
  months_ = CardMonths(rows_);
  breakNotes_ = std::move(card.breakNotes);
  return true;
}

void LedgerCardWindow::showHead() {
  const CardPatient& patient = rows_.patient;
  const QString name = PatientFullName(patient.familyName, patient.firstName);
  codeField_->setText(patient.code);
  nameField_->setText(patient.found ? name : QString());
  kanaField_->setText(patient.familyKana + patient.firstKana);
  sexField_->setText(PatientSexText(patient.sexCode));
  birthdayField_->setText(dateText(patient.birthday));
  if (patient.found)
    setWindowTitle("利用者別元帳 " + patient.code + " " + name);
  else
    setWindowTitle("利用者別元帳 (利用者ID " + QString::number(patient.id) + ")");
}

void LedgerCardWindow::fillMonths(const CardPeriod& period) {
  shownPeriod_ = period;
  std::vector<const CardMonth*> shown;
  for (const CardMonth& month : months_)
    if (period.contains(month.claimDate)) shown.push_back(&month);

  int marked = 0;
  {
    RedrawOff redrawOff(*list_);
    list_->setMaxRows(0);
    if (!shown.empty()) {
      const int count = static_cast<int>(shown.size());
      list_->setMaxRows(count + 1);
      for (int i = 0; i < count; ++i) {
        fillMonthRow(i + 1, *shown[i]);
        list_->setRowData(i + 1, static_cast<std::int32_t>(shown[i] - months_.data()));
        if (!list_->rowMark(i + 1).isEmpty()) ++marked;
      }
      fillTotalsRow(count + 1, shown);
    }
  }

  QString status;
  if (months_.empty())
    status = "この利用者の元帳の記録はありません。";
  else if (shown.empty())
    status = "この期間の記録はありません。";
  else
    status = QString("%1か月を表示しています。").arg(shown.size());
  if (marked > 0) status += QString("記録の食い違いが%1か月にあります。").arg(marked);
  statusLabel_->setText(status);

  // The newest month selected and in view.
  if (shown.empty())
    showDetailOfRow(0);
  else
    list_->setActiveCell(list_->colFromId("CLAIM_MONTH"), static_cast<int>(shown.size()));
  showDetailOfRow(list_->activeRow());
}

void LedgerCardWindow::fillMonthRow(int row, const CardMonth& month) {
  ListGrid& grid = *list_;
  const std::optional<CardBalanceRow>& balance = month.balance;
  SetCellTextByID(grid, "CLAIM_DATE", row, dateText(month.claimDate));
  SetCellTextByID(grid, "CLAIM_MONTH", row, CardMonthText(month.claimDate));
  SetCellTextByID(grid, "ZENZAN", row, amountValue(balance ? balance->zenzan : std::nullopt));
  SetCellTextByID(grid, "SEIKYU_KAIGO", row, amountValue(month.careBilled));
  SetCellTextByID(grid, "SEIKYU_JIHI", row, amountValue(month.selfPaidBilled));
  SetCellTextByID(grid, "SEIKYU", row, amountValue(month.billedShown()));
  SetCellTextByID(grid, "NYUKIN", row, amountValue(month.paidShown()));
  SetCellTextByID(grid, "NYUKIN_DATE", row, dateText(month.paidOn.value_or(QDate())));
  SetCellTextByID(grid, "KURIKOSHI", row, amountValue(balance ? balance->kurikoshi : std::nullopt));
  const QStringList notes = breakNotes_.value(month.claimDate);
  SetCellTextByID(grid, "CHECK", row, notes.join(" / "));
  grid.setRowMark(row, notes.join("\n"));
}

void LedgerCardWindow::fillTotalsRow(int row, const std::vector<const CardMonth*>& shown) {
  ListGrid& grid = *list_;
  const CardTotals totals = TotalsOf(shown);
  SetCellTextByID(grid, "CLAIM_MONTH", row, "合計");
  SetCellTextByID(grid, "SEIKYU_KAIGO", row, amountValue(totals.careBilled));
  SetCellTextByID(grid, "SEIKYU_JIHI", row, amountValue(totals.selfPaidBilled));
  SetCellTextByID(grid, "SEIKYU", row, amountValue(totals.billed));
  SetCellTextByID(grid, "NYUKIN", row, amountValue(totals.paid));
  SetCellTextByID(grid, "KURIKOSHI", row, amountValue(totals.balance));
  grid.setRowData(row, kTotalsRow);
}

const CardMonth* LedgerCardWindow::monthOfRow(int row) const {
  if (row < 1 || row > list_->maxRows()) return nullptr;
  const std::int32_t index = list_->rowData(row);
  if (index == kTotalsRow || index < 0 || index >= static_cast<std::int32_t>(months_.size()))
    return nullptr;
  return &months_[index];
}

// The month's seikyu rows as stored, cancelling rows of a re-import
// included, and its payments; nothing for the totals row.
void LedgerCardWindow::showDetailOfRow(int row) {
  const CardMonth* month = monthOfRow(row);
  detailLabel_->setText(month ? "請求明細(&D) " + CardMonthText(month->claimDate) : "請求明細(&D)");

  RedrawOff detailOff(*detailList_);
  RedrawOff paidOff(*paymentList_);
  detailList_->setMaxRows(0);
  paymentList_->setMaxRows(0);
  if (!month) return;
  detailList_->setMaxRows(static_cast<int>(month->billedRows.size()));
  int detailRow = 0;
  for (std::size_t index : month->billedRows) {
    const CardBilledRow& billed = rows_.billed[index];
    ++detailRow;
    SetCellTextByID(*detailList_, "TARGET_MONTH", detailRow,
                    billed.targetDate.isValid() ? CardMonthText(billed.targetDate) : QString());
    SetCellTextByID(*detailList_, "PROVIDER_ID", detailRow, billed.providerId);
    SetCellTextByID(*detailList_, "PROVIDER_NAME", detailRow, billed.providerName);
    SetCellTextByID(*detailList_, "CLAIM_TYPE", detailRow, claimTypeText(billed.claimType));
    SetCellTextByID(*detailList_, "KINGAKU", detailRow, amountValue(billed.amount));
    SetCellTextByID(*detailList_, "REMARKS", detailRow, billed.remarks);
  }
  paymentList_->setMaxRows(static_cast<int>(month->paidRows.size()));
  int paidRow = 0;
  for (std::size_t index : month->paidRows) {
    const CardPaidRow& paid = rows_.paid[index];
    ++paidRow;
    SetCellTextByID(*paymentList_, "NYUKIN_DATE", paidRow, dateText(paid.paidOn));
    SetCellTextByID(*paymentList_, "KINGAKU", paidRow, amountValue(paid.amount));
  }
}
