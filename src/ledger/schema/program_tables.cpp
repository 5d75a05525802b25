#include "ledger/schema/program_tables.h"

#include <QSqlQuery>
#include <QStringList>

#include "db/database.h"

namespace {

struct ProgramTable {
  const char* name;
  // The statements that make it, run in order in one transaction.
  QStringList definition;
};

// An account's columns: the one in force and every version alike.
const char kAccountColumns[] =
    " PATIENT_ID INTEGER NOT NULL,"
    " VERSION_NO INTEGER NOT NULL,"
    " BANK_CODE VARCHAR(4) CHARACTER SET ASCII NOT NULL,"
    " BRANCH_CODE VARCHAR(3) CHARACTER SET ASCII NOT NULL,"
    " ACCOUNT_TYPE VARCHAR(1) CHARACTER SET ASCII NOT NULL,"
    " ACCOUNT_NUMBER VARCHAR(7) CHARACTER SET ASCII NOT NULL,"
    " HOLDER_NAME VARCHAR(30) CHARACTER SET UTF8 NOT NULL,"
    " CUSTOMER_NUMBER VARCHAR(20) CHARACTER SET UTF8,"
    " STOPPED SMALLINT DEFAULT 0 NOT NULL,"
    " STOP_REASON VARCHAR(200) CHARACTER SET UTF8,"
    " CHANGED_AT TIMESTAMP NOT NULL,";

// Text typed by the office goes into UTF8 columns: a billing database's
// SJIS_0208 cannot hold ㈱, ～ or 髙, which office names and addresses use.
const ProgramTable kProgramTables[] = {
    {"HOSEIKYU_SETTING",
     {"CREATE TABLE HOSEIKYU_SETTING ("
      " SETTING_NAME VARCHAR(63) CHARACTER SET ASCII NOT NULL,"
      " SETTING_TEXT VARCHAR(4000) CHARACTER SET UTF8,"
      " CONSTRAINT PK_HOSEIKYU_SETTING PRIMARY KEY (SETTING_NAME))"}},
    // The patients' bank accounts for the debit: the one in force per
    // patient, and every version of it (ledger/accounts).
    {"HOSEIKYU_ACCOUNT",
     {QString("CREATE TABLE HOSEIKYU_ACCOUNT (") + kAccountColumns +
      " CONSTRAINT PK_HOSEIKYU_ACCOUNT PRIMARY KEY (PATIENT_ID))"}},
    {"HOSEIKYU_ACCOUNT_HISTORY",
     {QString("CREATE TABLE HOSEIKYU_ACCOUNT_HISTORY (") + kAccountColumns +
      " CONSTRAINT PK_HOSEIKYU_ACCOUNT_HISTORY PRIMARY KEY (PATIENT_ID, VERSION_NO))"}},
    // Each debit request written (ledger/debit_request): the file, and a row
    // per debit with the account and amount the bank was sent.
    {"HOSEIKYU_DEBIT_REQUEST",
     {"CREATE TABLE HOSEIKYU_DEBIT_REQUEST ("
      " REQUEST_ID INTEGER NOT NULL,"
      " BILLING_MONTH DATE NOT NULL,"
      " DEBIT_DATE DATE NOT NULL,"
      " FILE_NAME VARCHAR(1000) CHARACTER SET UTF8,"
      " WRITTEN_AT TIMESTAMP NOT NULL,"
      " RECORD_COUNT INTEGER NOT NULL,"
      " TOTAL_AMOUNT NUMERIC(18,4) NOT NULL,"
      " CONSTRAINT PK_HOSEIKYU_DEBIT_REQUEST PRIMARY KEY (REQUEST_ID))",
      "CREATE INDEX IX_HOSEIKYU_DEBIT_REQUEST_DATE ON HOSEIKYU_DEBIT_REQUEST (DEBIT_DATE)"}},
    {"HOSEIKYU_DEBIT_REQUEST_ROW",
     {"CREATE TABLE HOSEIKYU_DEBIT_REQUEST_ROW ("
      " REQUEST_ID INTEGER NOT NULL,"
      " ROW_NO INTEGER NOT NULL,"
      " PATIENT_ID INTEGER NOT NULL,"
      " BANK_CODE VARCHAR(4) CHARACTER SET ASCII NOT NULL,"
      " BRANCH_CODE VARCHAR(3) CHARACTER SET ASCII NOT NULL,"
      " ACCOUNT_TYPE VARCHAR(1) CHARACTER SET ASCII NOT NULL,"
      " ACCOUNT_NUMBER VARCHAR(7) CHARACTER SET ASCII NOT NULL,"
      " HOLDER_NAME VARCHAR(30) CHARACTER SET UTF8 NOT NULL,"
      " CUSTOMER_NUMBER VARCHAR(20) CHARACTER SET UTF8 NOT NULL,"
      " AMOUNT NUMERIC(18,4) NOT NULL,"
      " NEW_CODE VARCHAR(1) CHARACTER SET ASCII NOT NULL,"
      " CONSTRAINT PK_HOSEIKYU_DEBIT_REQUEST_ROW PRIMARY KEY (REQUEST_ID, ROW_NO))",
      "CREATE INDEX IX_HOSEIKYU_DEBIT_ROW_PATIENT ON HOSEIKYU_DEBIT_REQUEST_ROW"
      " (PATIENT_ID, REQUEST_ID)"}},
    // 医療費控除: each provider's service class (0 未設定) and whether its
    // self-paid rows count (NULL: as its class has it).
    {"HOSEIKYU_PROVIDER_CLASS",
     {"CREATE TABLE HOSEIKYU_PROVIDER_CLASS ("
      " PROVIDER_ID VARCHAR(20) CHARACTER SET ASCII NOT NULL,"
      " SERVICE_CLASS SMALLINT DEFAULT 0 NOT NULL,"
      " SELF_PAY_COUNTS SMALLINT,"
      " CONSTRAINT PK_HOSEIKYU_PROVIDER_CLASS PRIMARY KEY (PROVIDER_ID))"}},
    // 医療費控除: each patient's care-plan office and the months in which
    // the care plan includes a 医療系 service (from, and until when set).
    {"HOSEIKYU_CARE_PLAN",
     {"CREATE TABLE HOSEIKYU_CARE_PLAN ("
      " PATIENT_ID INTEGER NOT NULL,"
      " PLAN_OFFICE VARCHAR(200) CHARACTER SET UTF8,"
      " MEDICAL_FROM DATE,"
      " MEDICAL_UNTIL DATE,"
      " CONSTRAINT PK_HOSEIKYU_CARE_PLAN PRIMARY KEY (PATIENT_ID))"}},
};

// Whether the catalogue table lists `name` (one of the program's fixed
// names) in its name column.
bool CatalogueLists(Db& db, const char* catalogue, const char* nameColumn, const QString& name) {
  QSqlQuery q = db.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = '%3'")
                             .arg(QLatin1String(catalogue), QLatin1String(nameColumn), name));
  const bool listed = q.next();
  CheckQuery(q);
  return listed;
}

bool TableExists(Db& db, const QString& name) {
  return CatalogueLists(db, "RDB$RELATIONS", "RDB$RELATION_NAME", name);
}

void CreateTable(Db& db, const ProgramTable& table) {
  try {
    Transaction transaction(db);
    for (const QString& statement : table.definition) db.exec(statement);
    transaction.commit();
  } catch (const DbError&) {
    // Two workstations starting at once: the one that came second finds
    // the table made by the first.
    if (TableExists(db, table.name)) return;
    throw;
  }
}

}  // namespace

void AddMissingProgramTables(Db& db) {
  for (const ProgramTable& table : kProgramTables)
    if (!TableExists(db, table.name)) CreateTable(db, table);
}
