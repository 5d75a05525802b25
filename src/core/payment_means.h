#pragma once
// How a payment reached the office, kept with each payment row
// (HOSEIKYU_PAYMENT_MEANS.MEANS): a debit result, a bank transfer read from
// the bank's data, or a payment typed into the balance list (cash unless the
// office chose another means there).

#include <QString>
#include <QVariant>
#include <optional>

enum class PaymentMeans { Debit = 1, Transfer = 2, Cash = 3, Other = 9 };

inline constexpr PaymentMeans kAllPaymentMeans[] = {PaymentMeans::Debit, PaymentMeans::Transfer,
                                                    PaymentMeans::Cash, PaymentMeans::Other};

// 口座振替, 振込, 現金, その他.
QString PaymentMeansName(PaymentMeans means);

// The means a stored code names; nothing for an empty or unknown code.
std::optional<PaymentMeans> PaymentMeansFromCode(const QVariant& code);

// The means of a payment as stored: its code when one was stored, else, for
// a payment stored before the means were kept or by a writer that does not
// keep them, 口座振替 when its remarks say so and 現金 otherwise.
PaymentMeans MeansOfStoredPayment(const QVariant& code, const QString& remarks);
