/*
 * Turns payment means into display names and stored codes back into means, falling back on a
 * payment's remarks when the code names none.
 */
#include "core/payment_means.h"

#include <QVariant>

QString PaymentMeansName(PaymentMeans means) {
  switch (means) {
    case PaymentMeans::Debit: return QStringLiteral("口座振替");
    case PaymentMeans::Transfer: return QStringLiteral("振込");
    case PaymentMeans::Cash: return QStringLiteral("現金");
    case PaymentMeans::Other: break;
  }
  return QStringLiteral("その他");
}

std::optional<PaymentMeans> PaymentMeansFromCode(const QVariant& code) {
  if (code.isNull()) return std::nullopt;
  bool ok = false;
  const int value = code.toInt(&ok);
  if (!ok) return std::nullopt;
  // Matching against the list instead of casting keeps an unlisted number such as 4 from becoming
  // an enum value; a new means must be added to kAllPaymentMeans too.
  for (PaymentMeans means : kAllPaymentMeans)
    if (static_cast<int>(means) == value) return means;
  return std::nullopt;
}

PaymentMeans MeansOfStoredPayment(const QVariant& code, const QString& remarks) {
  // An unknown code falls through to the remarks just as NULL does.
  if (const std::optional<PaymentMeans> stored = PaymentMeansFromCode(code)) return *stored;
  return remarks.contains(QStringLiteral("口座振替")) ? PaymentMeans::Debit : PaymentMeans::Cash;
}
