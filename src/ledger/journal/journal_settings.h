#pragma once
// How the month's sales and receipts go to the office's accounting software,
// shared by every desk in HOSEIKYU_SETTING, section "journal":
//   Product             yayoi (the default), freee or mf
//   Care/Account, Care/SubAccount, Care/Tax   the 売上 of the 介護保険
//                       利用者負担; SelfPay/... of 自費, Other/... of その他
//   Receivable          the 売掛金 account
//   Debit/Account, Debit/SubAccount   where a means of payment lands;
//                       Transfer/..., Cash/..., OtherMeans/... alike
//   SaleDate            ServiceMonth (the default): the last day of the
//                       service month; BillingMonth: of the billing month
//   PatientSubAccounts  Yes: each patient is a 補助科目 of 売掛金 on the lines
//                       that are one patient's; No (the default)
//   Sales               Month (the default): one sale per kind and month;
//                       Patient: per patient too
//   Receipts            Day (the default): one receipt per day and means;
//                       Payment: one per payment
// A tax category never stored is the product's own name for 非課税.

#include <QString>
#include <array>
#include <optional>

#include "core/payment_means.h"

class Db;

enum class JournalProduct { Yayoi, Freee, MoneyForward };

inline constexpr JournalProduct kAllJournalProducts[] = {
    JournalProduct::Yayoi, JournalProduct::Freee, JournalProduct::MoneyForward};

// "yayoi", "freee", "mf": the stored and command-line names.
QString JournalProductKey(JournalProduct product);
std::optional<JournalProduct> JournalProductFromKey(const QString& key);
// 弥生会計, freee, マネーフォワード.
QString JournalProductName(JournalProduct product);

// The product's names of the tax categories the defaults use.
QString NonTaxableSalesCategory(JournalProduct product);  // 非課売上 / 非課税売上
QString OutOfScopeCategory(JournalProduct product);       // 対象外
QString TaxableSalesCategory(JournalProduct product);     // 課税売上込10% / …
// A category of one product under the name another gives it; any other text
// stays as it is.
QString CategoryForProduct(const QString& category, JournalProduct product);

// The kinds of billed amount, each booked to a sales account of its own.
enum class SaleKind { Care = 0, SelfPay = 1, Other = 2 };
inline constexpr SaleKind kAllSaleKinds[] = {SaleKind::Care, SaleKind::SelfPay, SaleKind::Other};
// 介護保険利用者負担, 自費, その他: the words of a sale's 摘要.
QString SaleKindName(SaleKind kind);
// The kind of a seikyu row's CLAIM_TYPE (NULL and unknown types: その他).
SaleKind SaleKindOfClaimType(const QVariant& claimType);

struct JournalAccount {
  QString account;
  QString subAccount;
};

struct SaleAccount {
  QString account;
  QString subAccount;
  QString taxCategory;
};

struct JournalSettings {
  JournalProduct product = JournalProduct::Yayoi;
  std::array<SaleAccount, 3> sales;       // by SaleKind
  QString receivable;
  std::array<JournalAccount, 4> means;    // by the order of kAllPaymentMeans
  bool saleOnBillingMonth = false;
  bool patientSubAccounts = false;
  bool salesPerPatient = false;
  bool receiptsPerPayment = false;

  const SaleAccount& sale(SaleKind kind) const { return sales[static_cast<int>(kind)]; }
  const JournalAccount& meansAccount(PaymentMeans means) const;
  JournalAccount& meansAccount(PaymentMeans means);
};

// The settings an office starts with: 売上高 and the product's 非課税 for
// every kind, 売掛金, 普通預金 for debits, transfers and other means, 現金
// for cash.
JournalSettings DefaultJournalSettings(JournalProduct product = JournalProduct::Yayoi);

// The stored settings; the defaults for those never stored.  Throws DbError.
JournalSettings ReadJournalSettings(Db& db);

// Stores them in one transaction; an account left empty is refused with
// InputError naming it (nothing stored).  Throws DbError.
void WriteJournalSettings(Db& db, const JournalSettings& settings);

// What is wrong with the settings for an export ("売掛金の勘定科目が…");
// empty when nothing is.
QString JournalSettingsProblem(const JournalSettings& settings);
