#pragma once
// Reading the rows of chosen patients only: a condition that names them by
// bound ids, which the indexes on PATIENT_ID serve.  A long list is not
// named: reading every patient once and picking the rows afterwards is
// cheaper than probing the index for each.

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

// Beyond this many patients a read takes every patient.
inline constexpr int kPatientIdListLimit = 500;

class PatientIdFilter {
 public:
  // Nothing: every patient.
  explicit PatientIdFilter(const std::optional<QList<std::int32_t>>& ids);

  // Whether the statements take every patient's rows (no list, or a list
  // longer than kPatientIdListLimit), so that the caller picks the rows.
  bool readsEveryPatient() const { return !named_; }
  // " AND <column> IN (?, …)" with the ids appended to `values`; empty when
  // every patient is read.
  QString condition(const QString& column, QVariantList& values) const;

 private:
  bool named_ = false;
  QList<std::int32_t> ids_;
};
