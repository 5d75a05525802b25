#pragma once
// The billing product's patients as the program reads them: one reader of
// the PATIENT columns the lists, the ledger card and the statements show,
// and the one condition that makes a patient one of the balance list's.

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

class Db;
class QSqlQuery;

// The patients a read takes: those the balance list shows (the billing
// product's SHOW_FLAG set), or every patient, as the arrears list takes them:
// a patient no longer listed may still owe.
enum class PatientScope { Listed, All };

// The condition on PATIENT P for a listed patient: "P.SHOW_FLAG=1".
QString ListedPatientCondition();

struct PatientRecord {
  std::int32_t id = 0;
  QString code;
  QString familyName;
  QString firstName;
  QString familyKana;
  QString firstKana;
  QString sexCode;  // as stored; PatientSexText makes it a word
  QDate birthday;

  QString kana() const { return familyKana + firstKana; }
};

// The SELECT of the patients in the scope, in the lists' kana order: the
// kPatientColumns columns PatientFromQuery reads, then `extraColumns`
// (", X.A, ..." over what `joins` adds to PATIENT P), then `condition` (over
// P and the joins, its values bound as "?") besides the scope's.
inline constexpr int kPatientColumns = 8;
QString PatientSelectSql(PatientScope scope, const QString& extraColumns = QString(),
                         const QString& joins = QString(), const QString& condition = QString());

// The patient whose columns stand first in a row of PatientSelectSql.
PatientRecord PatientFromQuery(const QSqlQuery& query);

// The patients in the scope, in kana order; throws DbError.
QList<PatientRecord> ReadPatients(Db& db, PatientScope scope);

// One patient, listed or not; nothing when the billing product has no such
// patient.  Throws DbError.
std::optional<PatientRecord> ReadPatient(Db& db, std::int32_t patientId);
