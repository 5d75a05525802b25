/*
 * Turns a short list of patient ids into an IN condition with bound values.
 */
#include "ledger/common/patient_filter.h"

#include <QStringList>

PatientIdFilter::PatientIdFilter(const std::optional<QList<std::int32_t>>& ids)
    : named_(ids && ids->size() <= kPatientIdListLimit) {
  if (named_) ids_ = *ids;
}

QString PatientIdFilter::condition(const QString& column, QVariantList& values) const {
  if (!named_) return QString();
  // No patient at all: a condition no row meets.
  if (ids_.isEmpty()) return QStringLiteral(" AND 1=0");
  QStringList marks;
  // The ids go after the values already in the list, so this condition's placeholders must follow
  // theirs.
  for (std::int32_t id : ids_) {
    marks << QStringLiteral("?");
    values << id;
  }
  return " AND " + column + " IN (" + marks.join(',') + ")";
}
