#include "ledger/patients/patients.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "db/database.h"

namespace {

QString textField(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

}  // namespace

QString ListedPatientCondition() { return "P.SHOW_FLAG=1"; }

QString PatientSelectSql(PatientScope scope, const QString& extraColumns, const QString& joins,
                         const QString& condition) {
  QStringList conditions;
  if (scope == PatientScope::Listed) conditions << ListedPatientCondition();
  if (!condition.isEmpty()) conditions << condition;
  return "SELECT P.PATIENT_ID,"
         " P.PATIENT_FAMILY_NAME, P.PATIENT_FIRST_NAME,"
         " P.PATIENT_BIRTHDAY, P.PATIENT_SEX,"
         " P.PATIENT_CODE,"
         " P.PATIENT_FAMILY_KANA, P.PATIENT_FIRST_KANA" +
         extraColumns + " FROM PATIENT P" + joins +
         (conditions.isEmpty() ? QString() : " WHERE " + conditions.join(" AND ")) +
         " ORDER BY P.PATIENT_FAMILY_KANA, P.PATIENT_FIRST_KANA";
}

PatientRecord PatientFromQuery(const QSqlQuery& query) {
  PatientRecord patient;
  patient.id = query.value(0).toInt();
  patient.familyName = textField(query.value(1));
  patient.firstName = textField(query.value(2));
  patient.birthday = query.value(3).toDate();
  patient.sexCode = textField(query.value(4));
  patient.code = textField(query.value(5));
  patient.familyKana = textField(query.value(6));
  patient.firstKana = textField(query.value(7));
  return patient;
}

QList<PatientRecord> ReadPatients(Db& db, PatientScope scope) {
  QList<PatientRecord> patients;
  QSqlQuery query = db.query(PatientSelectSql(scope));
  while (query.next()) patients.append(PatientFromQuery(query));
  CheckQuery(query);
  return patients;
}

std::optional<PatientRecord> ReadPatient(Db& db, std::int32_t patientId) {
  QSqlQuery query =
      db.query(PatientSelectSql(PatientScope::All, QString(), QString(), "P.PATIENT_ID=?"),
               {patientId});
  std::optional<PatientRecord> patient;
  if (query.next()) patient = PatientFromQuery(query);
  CheckQuery(query);
  return patient;
}
