// The import stores exactly what the import's statements run one by one
// store: the same seikyu rows with the same ids, amounts and remarks, and
// the same balances as a typed payment writes them (StoreMonthBalance), on a
// ledger with earlier imports, offsets, rows added by hand, payments (some
// only in the balance row) and later months, and balance rows with a NULL
// zenzan.

#include <QRandomGenerator>

#include "billing_import_fixture.h"
#include "ledger/balances/balance.h"
#include "ledger/billing_import/billed_amount_import.h"

namespace {

// The import one statement at a time, as plain SQL text.
class RowByRowImport {
 public:
  RowByRowImport(Db& db, const QDate& billingMonth) : db_(db), month_(billingMonth) {}

  void deleteImported(int claimType, const ImportRowValues& row) {
    db_.exec("DELETE FROM SEIKYU WHERE CLAIM_TYPE=" + QString::number(claimType) +
             " AND PATIENT_ID=" + QString::number(row.patientId) + " AND CLAIM_DATE='" +
             month_.toString("yyyy/MM/dd") + "'" + " AND TARGET_DATE='" +
             row.serviceMonth.toString("yyyy/MM/dd") + "'");
  }

  void importAmount(int claimType, const ImportRowValues& row) {
    QSqlQuery earlierQuery = db_.query(
        "SELECT SUM(kingaku) FROM SEIKYU WHERE claim_type=" + QString::number(claimType) +
        " AND patient_id=" + QString::number(row.patientId) + " AND provider_id='" +
        row.providerId + "'" + " AND claim_date<" + SqlDate(month_) + " AND target_date='" +
        row.serviceMonth.toString("yyyy/MM/dd") + "'");
    Money earlier;
    if (earlierQuery.next()) earlier = MoneyFromFieldOrZero(earlierQuery.value(0));
    CheckQuery(earlierQuery);
    if (!earlier.isZero()) insertRow(claimType, row, -earlier, true);
    const Money amount = claimType == kClaimTypeCare ? row.careAmount : row.selfPay;
    if (!amount.isZero()) insertRow(claimType, row, amount, false);
  }

  void insertRow(int claimType, const ImportRowValues& row, Money amount, bool isOffset) {
    const std::int32_t id = NextId(db_, "seikyu", "seikyu_id");
    db_.exec(QString("INSERT INTO seikyu") +
             " (seikyu_id, patient_id, claim_date, target_date, claim_type, provider_id, kingaku,"
             " remarks)" +
             " VALUES (" + QString::number(id) + "," + QString::number(row.patientId) + "," +
             SqlDate(month_) + "," + SqlDate(row.serviceMonth) + "," +
             QString::number(claimType) + "," + "'" + row.providerId + "'," +
             amount.toPlainText() + ",'" + ImportRemarks(row.serviceMonth, claimType, isOffset) +
             "')");
  }

  // The month's balance row as a typed payment writes it, and the later
  // months after it.
  void updateZandaka(std::int32_t patientId) { StoreMonthBalance(db_, patientId, month_); }

  void run(const QList<ImportRowValues>& rows) {
    for (const ImportRowValues& row : rows) {
      deleteImported(kClaimTypeCare, row);
      deleteImported(kClaimTypeSelfPay, row);
    }
    for (const ImportRowValues& row : rows) {
      importAmount(kClaimTypeCare, row);
      importAmount(kClaimTypeSelfPay, row);
      updateZandaka(row.patientId);
    }
  }

 private:
  Db& db_;
  QDate month_;
};

}  // namespace

class ImportMatchesRowByRowTest : public BillingImportTest {
 protected:
  QList<ImportRowValues> tickedRows() {
    QList<ImportRowValues> values;
    for (int row = 1; row <= grid().maxRows(); ++row) {
      if (cell("tick", row) != "1") continue;
      const QDate service = *ParseDateText(cell("serviceMonth", row));
      values << ImportRowValues{cell("patientId", row).toInt(), cell("providerId", row), service,
                                *Money::fromPlainText(cell("careAmount", row)),
                                *Money::fromPlainText(cell("selfPay", row))};
    }
    return values;
  }

  // The row-by-row import's result, rolled back afterwards.
  std::pair<QList<QStringList>, QList<QStringList>> referenceResult(const QDate& month) {
    Transaction transaction(*db_);
    RowByRowImport(*db_, month).run(tickedRows());
    return {seikyuRows(), zandakaRows()};
  }
};

TEST_F(ImportMatchesRowByRowTest, SameRowsIdsAndBalances) {
  QRandomGenerator random(20071201);
  const QStringList providers = {"P1", "P2", "P3"};
  const QStringList months = {"2007/09/01", "2007/10/01", "2007/11/01", "2007/12/01"};
  int nextBilledRowId = 10;
  int nyukinId = 0;
  Transaction filling(*db_);
  // Enough patients that the deletions fill more than one batch.
  for (int id = 1; id <= 160; ++id) {
    addPatient({.id = id, .firstKana = QString("たろう%1").arg(id, 2, 10, QChar('0'))});
    // Claims of November and December, some for earlier service months, some
    // at two providers, some with self-pay, some with amounts of 0.
    for (const QString billing : {"2007/11/01", "2007/12/01"}) {
      const int claims = random.bounded(3);
      for (int c = 0; c < claims; ++c) {
        const QString service = months[random.bounded(months.indexOf(billing))];
        const QString care = QString::number(random.bounded(4) == 0 ? 0 : random.bounded(1, 900) * 10);
        const QString selfPay = random.bounded(3) == 0 ? QString::number(random.bounded(0, 3) * 650) : QString();
        addBilling(id, providers[random.bounded(3)], billing, service, care, selfPay);
      }
    }
    // What earlier imports and the detail editor left in the ledger.
    for (int r = random.bounded(4); r > 0; --r) {
      const QString billing = months[random.bounded(4)];
      const QString service = months[random.bounded(months.indexOf(billing) + 1)];
      exec(QString("INSERT INTO seikyu VALUES (%1, %2, '%3', '%4', %5, '%6', %7, '')")
               .arg(nextBilledRowId++)
               .arg(id)
               .arg(billing, service)
               .arg(QList<int>{1, 2, 100}[random.bounded(3)])
               .arg(providers[random.bounded(3)])
               .arg(random.bounded(-50, 900) * 10));
    }
    // Balances with payments before, in and after the month, most of them
    // payment rows too, some only in the balance row; a few rows with a
    // NULL zenzan and balance.
    for (const QString month : {"2007/10/01", "2007/12/01", "2008/01/01", "2008/03/01"}) {
      if (random.bounded(2) == 0) continue;
      const int paid = random.bounded(0, 50) * 100;
      const bool noZenzan = random.bounded(6) == 0;
      addBalance(id, month, noZenzan ? "NULL" : "0", "1000", QString::number(paid),
                 noZenzan ? "NULL" : QString::number(1000 - paid));
      if (paid != 0 && random.bounded(4) != 0) addNyukin(nyukinId++, id, month, QString::number(paid));
    }
  }

  filling.commit();

  for (const auto& [eraMonth, month] : {std::pair{QString("平成19年12月"), QDate(2007, 12, 1)},
                                        std::pair{QString("平成19年11月"), QDate(2007, 11, 1)}}) {
    SCOPED_TRACE(eraMonth.toStdString());
    if (!window_) openScreen(eraMonth); else search(eraMonth);
    int ticked = 0;
    for (int row = 1; row <= grid().maxRows(); ++row) {
      tick(row, random.bounded(8) != 0);
      ticked += cell("tick", row) == "1";
    }
    ASSERT_GT(ticked, 100);
    const auto expected = referenceResult(month);
    ASSERT_GT(expected.first.size(), 100);
    int offsets = 0;
    for (const QStringList& row : expected.first) offsets += row[7].endsWith("(過去請求分取消)");
    ASSERT_GT(offsets, 2);

    pressImport();
    EXPECT_EQ(seikyuRows(), expected.first);
    EXPECT_EQ(zandakaRows(), expected.second);
  }
}
