/*
 * Keeps the accounts, tax categories and switches by which a journal is booked, as key and text
 * pairs in the shared settings. ReadJournalSettings starts from the defaults of the stored product
 * and lays the stored values over them; WriteJournalSettings checks with JournalSettingsProblem,
 * then stores the full set. Both take their key prefixes from kSaleKindKeys and meansKey, so after
 * a change there the values already stored are no longer found. The other functions translate
 * between products, their keys, names and tax categories.
 */
#include "ledger/journal/journal_settings.h"

#include <QHash>
#include <QList>
#include <QPair>

#include "core/claim_type.h"
#include "core/errors.h"
#include "ledger/settings/shared_settings.h"

namespace {

const QString kJournalSection = QStringLiteral("journal");

// The stored names of the kinds and means, in their enums' order.
const char* const kSaleKindKeys[] = {"Care", "SelfPay", "Other"};

// The position in kAllPaymentMeans is the index into JournalSettings::means, which has four
// places. A value not found takes the last, so the index stays in range.
int meansIndex(PaymentMeans means) {
  for (int i = 0; i < 4; ++i)
    if (kAllPaymentMeans[i] == means) return i;
  return 3;
}

QString meansKey(PaymentMeans means) {
  switch (means) {
    case PaymentMeans::Debit: return "Debit";
    case PaymentMeans::Transfer: return "Transfer";
    case PaymentMeans::Cash: return "Cash";
    case PaymentMeans::Other: break;
  }
  // Not "Other": that prefix belongs to SaleKind::Other, and the two would share the key
  // Other/Account.
  return "OtherMeans";
}

struct ProductCategories {
  const char* nonTaxable;
  const char* taxable;
};

ProductCategories categoriesOf(JournalProduct product) {
  switch (product) {
    case JournalProduct::Yayoi: return {"非課売上", "課税売上込10%"};
    case JournalProduct::Freee: return {"非課売上", "課税売上10%"};
    case JournalProduct::MoneyForward: break;
  }
  return {"非課税売上", "課税売上 10%"};
}

}  // namespace

QString JournalProductKey(JournalProduct product) {
  switch (product) {
    case JournalProduct::Yayoi: return "yayoi";
    case JournalProduct::Freee: return "freee";
    case JournalProduct::MoneyForward: break;
  }
  return "mf";
}

std::optional<JournalProduct> JournalProductFromKey(const QString& key) {
  // The given key is trimmed and lowered, so " Freee " matches; the product keys themselves must
  // therefore stay lower case.
  for (JournalProduct product : kAllJournalProducts)
    if (JournalProductKey(product) == key.trimmed().toLower()) return product;
  return std::nullopt;
}

QString JournalProductName(JournalProduct product) {
  switch (product) {
    case JournalProduct::Yayoi: return QStringLiteral("弥生会計");
    case JournalProduct::Freee: return QStringLiteral("freee");
    case JournalProduct::MoneyForward: break;
  }
  return QStringLiteral("マネーフォワード");
}

QString NonTaxableSalesCategory(JournalProduct product) {
  return QString::fromUtf8(categoriesOf(product).nonTaxable);
}

QString TaxableSalesCategory(JournalProduct product) {
  return QString::fromUtf8(categoriesOf(product).taxable);
}

QString OutOfScopeCategory(JournalProduct) { return QStringLiteral("対象外"); }

QString CategoryForProduct(const QString& category, JournalProduct product) {
  // The text is looked up under each product's names, so the caller need not say whose it is:
  // 課税売上込10% asked for MoneyForward becomes 課税売上 10%. Yayoi and Freee share 非課売上, and either match
  // gives the same answer.
  for (JournalProduct other : kAllJournalProducts) {
    if (category == NonTaxableSalesCategory(other)) return NonTaxableSalesCategory(product);
    if (category == TaxableSalesCategory(other)) return TaxableSalesCategory(product);
  }
  return category;
}

QString SaleKindName(SaleKind kind) {
  switch (kind) {
    case SaleKind::Care: return QStringLiteral("介護保険利用者負担");
    case SaleKind::SelfPay: return QStringLiteral("自費");
    case SaleKind::Other: break;
  }
  return QStringLiteral("その他");
}

SaleKind SaleKindOfClaimType(const QVariant& claimType) {
  // NULL goes first, because toInt() would make it 0 and compare it like a real type.
  if (claimType.isNull()) return SaleKind::Other;
  const int type = claimType.toInt();
  if (type == kClaimTypeCare) return SaleKind::Care;
  if (type == kClaimTypeSelfPay) return SaleKind::SelfPay;
  return SaleKind::Other;
}

const JournalAccount& JournalSettings::meansAccount(PaymentMeans m) const {
  return means[meansIndex(m)];
}

JournalAccount& JournalSettings::meansAccount(PaymentMeans m) { return means[meansIndex(m)]; }

JournalSettings DefaultJournalSettings(JournalProduct product) {
  JournalSettings s;
  s.product = product;
  for (SaleAccount& sale : s.sales)
    sale = {QStringLiteral("売上高"), QString(), NonTaxableSalesCategory(product)};
  s.receivable = QStringLiteral("売掛金");
  for (PaymentMeans means : kAllPaymentMeans)
    s.meansAccount(means).account =
        means == PaymentMeans::Cash ? QStringLiteral("現金") : QStringLiteral("普通預金");
  return s;
}

JournalSettings ReadJournalSettings(Db& db) {
  const QHash<QString, QString> stored = ReadSharedSettings(db, kJournalSection);
  // The product comes first because the default tax categories depend on it. A missing or unknown
  // key falls back to Yayoi.
  const JournalProduct product =
      JournalProductFromKey(stored.value("Product")).value_or(JournalProduct::Yayoi);
  JournalSettings s = DefaultJournalSettings(product);
  for (SaleKind kind : kAllSaleKinds) {
    SaleAccount& sale = s.sales[static_cast<int>(kind)];
    const QString key = kSaleKindKeys[static_cast<int>(kind)];
    // The default fills in only for an absent key. A stored empty text stays empty, which a
    // sub-account may be; for an account JournalSettingsProblem reports it.
    sale.account = stored.value(key + "/Account", sale.account);
    sale.subAccount = stored.value(key + "/SubAccount", sale.subAccount);
    sale.taxCategory = stored.value(key + "/Tax", sale.taxCategory);
  }
  s.receivable = stored.value("Receivable", s.receivable);
  for (PaymentMeans means : kAllPaymentMeans) {
    JournalAccount& account = s.meansAccount(means);
    account.account = stored.value(meansKey(means) + "/Account", account.account);
    account.subAccount = stored.value(meansKey(means) + "/SubAccount", account.subAccount);
  }
  // Each switch is on for one exact text; an absent or different value leaves it off.
  s.saleOnBillingMonth = stored.value("SaleDate") == "BillingMonth";
  s.patientSubAccounts = stored.value("PatientSubAccounts") == "Yes";
  s.salesPerPatient = stored.value("Sales") == "Patient";
  s.receiptsPerPayment = stored.value("Receipts") == "Payment";
  return s;
}

// Returns at the first gap, in the order sales, receivable, means, so a message names one gap at a
// time. A text of spaces counts as empty, since writing trims it. Sub-accounts are optional and
// not looked at.
QString JournalSettingsProblem(const JournalSettings& s) {
  for (SaleKind kind : kAllSaleKinds) {
    if (s.sale(kind).account.trimmed().isEmpty())
      return QStringLiteral("%1の売上の勘定科目が設定されていません。").arg(SaleKindName(kind));
    if (s.sale(kind).taxCategory.trimmed().isEmpty())
      return QStringLiteral("%1の売上の税区分が設定されていません。").arg(SaleKindName(kind));
  }
  if (s.receivable.trimmed().isEmpty())
    return QStringLiteral("売掛金の勘定科目が設定されていません。");
  for (PaymentMeans means : kAllPaymentMeans)
    if (s.meansAccount(means).account.trimmed().isEmpty())
      return QStringLiteral("%1の入金先の勘定科目が設定されていません。").arg(PaymentMeansName(means));
  return {};
}

void WriteJournalSettings(Db& db, const JournalSettings& s) {
  // Checked before the list is built, so settings with a gap leave the stored ones as they were.
  if (const QString problem = JournalSettingsProblem(s); !problem.isEmpty())
    throw InputError(problem);
  QList<QPair<QString, QString>> values{{"Product", JournalProductKey(s.product)}};
  for (SaleKind kind : kAllSaleKinds) {
    const SaleAccount& sale = s.sale(kind);
    const QString key = kSaleKindKeys[static_cast<int>(kind)];
    values << qMakePair(key + "/Account", sale.account.trimmed())
           << qMakePair(key + "/SubAccount", sale.subAccount.trimmed())
           << qMakePair(key + "/Tax", sale.taxCategory.trimmed());
  }
  values << qMakePair(QString("Receivable"), s.receivable.trimmed());
  for (PaymentMeans means : kAllPaymentMeans) {
    values << qMakePair(meansKey(means) + "/Account", s.meansAccount(means).account.trimmed())
           << qMakePair(meansKey(means) + "/SubAccount", s.meansAccount(means).subAccount.trimmed());
  }
  // The words for off (ServiceMonth, No, Month, Day) are stored too, so that turning a switch off
  // replaces the earlier word. QString() around each choice makes qMakePair yield two QStrings, as
  // the list needs.
  values << qMakePair(QString("SaleDate"), QString(s.saleOnBillingMonth ? "BillingMonth" : "ServiceMonth"))
         << qMakePair(QString("PatientSubAccounts"), QString(s.patientSubAccounts ? "Yes" : "No"))
         << qMakePair(QString("Sales"), QString(s.salesPerPatient ? "Patient" : "Month"))
         << qMakePair(QString("Receipts"), QString(s.receiptsPerPayment ? "Payment" : "Day"));
  WriteSharedSettings(db, kJournalSection, values);
}
