#pragma once
// The billing import's list: a billing month's claims, one row per patient,
// service month and provider, each row keeping the claim it was made from.
// The import stores the claims of the ticked rows as they were read.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "grid/list_grid.h"
#include "grid/row_list_model.h"
#include "ledger/billing_import/billed_amount_query.h"
#include "screens/common/patient_text.h"

// The list's columns in their order: the tick, the patient columns
// (PatientColumn, from `Patient` on), the provider, the service month and
// the amounts.
enum class BilledAmountColumn {
  Tick,
  Patient,
  ProviderId = Patient + kPatientColumnCount,
  ProviderName,
  ServiceMonth,
  CareAmount,
  SelfPay,
  Total,
};

class BilledAmountListModel : public RowListModel<BilledAmountRow, BilledAmountColumn> {
 public:
  using RowListModel::RowListModel;

  static QList<ColumnSpec> columns();

  bool isTicked(int row) const;
  void setTicked(int row, bool ticked);

 protected:
  void showRecord(int row) override;

 private:
  // The service months as era month text: a list holds few distinct months,
  // so each is worked out once.
  QString serviceMonthText(const QDate& month);

  QHash<QDate, QString> serviceMonthTexts_;
};

// Throws std::runtime_error when a row names no service month: such a claim
// can be neither shown nor stored.
void CheckServiceMonths(const QList<BilledAmountRow>& rows);
