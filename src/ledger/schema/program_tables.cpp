#include "ledger/schema/program_tables.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <vector>

#include "db/database.h"
#include "ledger/common/books_sql.h"

namespace {

// Where the catalogue lists an object of a kind, and under which column.
struct CatalogueKind {
  const char* table;
  const char* nameColumn;
};
const CatalogueKind kTable{"RDB$RELATIONS", "RDB$RELATION_NAME"};
const CatalogueKind kSequence{"RDB$GENERATORS", "RDB$GENERATOR_NAME"};
const CatalogueKind kException{"RDB$EXCEPTIONS", "RDB$EXCEPTION_NAME"};
const CatalogueKind kProcedure{"RDB$PROCEDURES", "RDB$PROCEDURE_NAME"};
const CatalogueKind kTrigger{"RDB$TRIGGERS", "RDB$TRIGGER_NAME"};

struct ProgramTable {
  const char* name;
  // The statements that make it, run in order in one transaction.
  QStringList definition;
  CatalogueKind kind = kTable;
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
// Made on first use: the procedures and triggers are read from the books'
// resources.
const std::vector<ProgramTable>& programTables() {
  static const std::vector<ProgramTable> tables = {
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
    // The change history (ledger/history): every insert, change and delete
    // of a billed or paid row, written by the tables' triggers in the
    // writer's transaction, and every close and reopen of billing months.
    // The row before and after: patient, billing month, the day (the
    // service month of a billed row, the day a payment came), the claim
    // type, provider, amount and remarks.
    {"HOSEIKYU_CHANGE_LOG",
     {"CREATE TABLE HOSEIKYU_CHANGE_LOG ("
      " CHANGE_ID BIGINT NOT NULL,"
      " CHANGED_AT TIMESTAMP NOT NULL,"
      " OPERATION VARCHAR(40) CHARACTER SET UTF8 NOT NULL,"
      " OPERATION_DETAIL VARCHAR(255) CHARACTER SET UTF8,"
      " OS_USER VARCHAR(255) CHARACTER SET UTF8,"
      " MACHINE VARCHAR(255) CHARACTER SET UTF8,"
      " TABLE_NAME VARCHAR(31) CHARACTER SET ASCII NOT NULL,"
      " CHANGE_KIND VARCHAR(1) CHARACTER SET ASCII NOT NULL,"
      " PATIENT_ID INTEGER,"
      " BILLING_MONTH DATE,"
      " ROW_ID INTEGER,"
      " PATIENT_BEFORE INTEGER, MONTH_BEFORE DATE, DAY_BEFORE DATE, CLAIM_TYPE_BEFORE INTEGER,"
      " PROVIDER_BEFORE VARCHAR(20) CHARACTER SET UTF8, AMOUNT_BEFORE NUMERIC(18,4),"
      " REMARKS_BEFORE VARCHAR(200) CHARACTER SET UTF8,"
      " PATIENT_AFTER INTEGER, MONTH_AFTER DATE, DAY_AFTER DATE, CLAIM_TYPE_AFTER INTEGER,"
      " PROVIDER_AFTER VARCHAR(20) CHARACTER SET UTF8, AMOUNT_AFTER NUMERIC(18,4),"
      " REMARKS_AFTER VARCHAR(200) CHARACTER SET UTF8,"
      " NOTE BLOB SUB_TYPE TEXT CHARACTER SET UTF8,"
      " CONSTRAINT PK_HOSEIKYU_CHANGE_LOG PRIMARY KEY (CHANGE_ID))",
      "CREATE INDEX IX_HOSEIKYU_CHANGE_LOG_PATIENT ON HOSEIKYU_CHANGE_LOG (PATIENT_ID)"}},
    // 締め: the billing months up to CLOSED_THROUGH are closed (NULL: none);
    // one row, made by the first close.  REASON is the last reopen's.
    {"HOSEIKYU_LEDGER_CLOSE",
     {"CREATE TABLE HOSEIKYU_LEDGER_CLOSE ("
      " CLOSE_KEY SMALLINT NOT NULL,"
      " CLOSED_THROUGH DATE,"
      " REASON VARCHAR(1000) CHARACTER SET UTF8,"
      " CONSTRAINT PK_HOSEIKYU_LEDGER_CLOSE PRIMARY KEY (CLOSE_KEY),"
      " CONSTRAINT CK_HOSEIKYU_LEDGER_CLOSE_KEY CHECK (CLOSE_KEY = 1))"}},
    {"HOSEIKYU_CHANGE_SEQ", {"CREATE SEQUENCE HOSEIKYU_CHANGE_SEQ"}, kSequence},
    {"HOSEIKYU_MONTH_CLOSED",
     {"CREATE EXCEPTION HOSEIKYU_MONTH_CLOSED"
      " 'Billing month @1 is closed (HOSEIKYU_MONTH_CLOSED); reopen it to change it.'"},
     kException},
    {"HOSEIKYU_HISTORY_KEPT",
     {"CREATE EXCEPTION HOSEIKYU_HISTORY_KEPT"
      " 'The change history is only added to; its rows are never changed or deleted.'"},
     kException},
    // The procedures and triggers come after the tables they use, each
    // granted what it does, so that a writer logged in as another user of
    // the database is recorded and refused like the program.
    {"HOSEIKYU_RECORD_CHANGE",
     {BooksSql("history/record_change.sql",
               {{"month_before", "MONTH_BEFORE"}, {"month_after", "MONTH_AFTER"}}),
      "GRANT SELECT ON HOSEIKYU_LEDGER_CLOSE TO PROCEDURE HOSEIKYU_RECORD_CHANGE",
      "GRANT USAGE ON EXCEPTION HOSEIKYU_MONTH_CLOSED TO PROCEDURE HOSEIKYU_RECORD_CHANGE",
      "GRANT INSERT ON HOSEIKYU_CHANGE_LOG TO PROCEDURE HOSEIKYU_RECORD_CHANGE",
      "GRANT USAGE ON SEQUENCE HOSEIKYU_CHANGE_SEQ TO PROCEDURE HOSEIKYU_RECORD_CHANGE"},
     kProcedure},
    {"HOSEIKYU_SEIKYU_CHANGE",
     {BooksSql("history/row_change_trigger.sql",
               {{"trigger", "HOSEIKYU_SEIKYU_CHANGE"}, {"table", "SEIKYU"}, {"id", "SEIKYU_ID"},
                {"day", "TARGET_DATE"},
                {"claim_type_unchanged", "NEW.CLAIM_TYPE IS NOT DISTINCT FROM OLD.CLAIM_TYPE"},
                {"old_claim_type", "OLD.CLAIM_TYPE"}, {"new_claim_type", "NEW.CLAIM_TYPE"}}),
      "GRANT EXECUTE ON PROCEDURE HOSEIKYU_RECORD_CHANGE TO TRIGGER HOSEIKYU_SEIKYU_CHANGE"},
     kTrigger},
    {"HOSEIKYU_NYUKIN_CHANGE",
     {BooksSql("history/row_change_trigger.sql",
               {{"trigger", "HOSEIKYU_NYUKIN_CHANGE"}, {"table", "NYUKIN"}, {"id", "NYUKIN_ID"},
                {"day", "NYUKIN_DATE"}, {"claim_type_unchanged", "1 = 1"},
                {"old_claim_type", "NULL"}, {"new_claim_type", "NULL"}}),
      "GRANT EXECUTE ON PROCEDURE HOSEIKYU_RECORD_CHANGE TO TRIGGER HOSEIKYU_NYUKIN_CHANGE"},
     kTrigger},
    {"HOSEIKYU_ZANDAKA_CLOSED",
     {BooksSql("history/zandaka_trigger.sql",
               {{"month_before", "OLD.CLAIM_DATE"}, {"month_after", "NEW.CLAIM_DATE"}}),
      "GRANT SELECT ON HOSEIKYU_LEDGER_CLOSE TO TRIGGER HOSEIKYU_ZANDAKA_CLOSED",
      "GRANT USAGE ON EXCEPTION HOSEIKYU_MONTH_CLOSED TO TRIGGER HOSEIKYU_ZANDAKA_CLOSED"},
     kTrigger},
    {"HOSEIKYU_LEDGER_CLOSE_CHANGE",
     {BooksSql("history/close_trigger.sql"),
      "GRANT INSERT ON HOSEIKYU_CHANGE_LOG TO TRIGGER HOSEIKYU_LEDGER_CLOSE_CHANGE",
      "GRANT USAGE ON SEQUENCE HOSEIKYU_CHANGE_SEQ TO TRIGGER HOSEIKYU_LEDGER_CLOSE_CHANGE",
      "GRANT USAGE ON EXCEPTION HOSEIKYU_HISTORY_KEPT TO TRIGGER HOSEIKYU_LEDGER_CLOSE_CHANGE"},
     kTrigger},
    {"HOSEIKYU_CHANGE_LOG_KEPT",
     {BooksSql("history/history_kept_trigger.sql"),
      "GRANT USAGE ON EXCEPTION HOSEIKYU_HISTORY_KEPT TO TRIGGER HOSEIKYU_CHANGE_LOG_KEPT"},
     kTrigger},
    // Every receipt issued (ledger/statements/receipt_numbers): its number,
    // whose and of which period (M a billing month's receipt, Y a year's
    // statement), and the payments it showed when last issued: their
    // fingerprint and total, so that a reissue knows whether they changed.
    {"HOSEIKYU_RECEIPT",
     {"CREATE TABLE HOSEIKYU_RECEIPT ("
      " RECEIPT_NO BIGINT NOT NULL,"
      " PATIENT_ID INTEGER NOT NULL,"
      " RECEIPT_KIND VARCHAR(1) CHARACTER SET ASCII NOT NULL,"
      " PERIOD DATE NOT NULL,"
      " FINGERPRINT VARCHAR(64) CHARACTER SET ASCII NOT NULL,"
      " AMOUNT NUMERIC(18,4) NOT NULL,"
      " FIRST_RUN BIGINT NOT NULL,"
      " LAST_RUN BIGINT NOT NULL,"
      " CONSTRAINT PK_HOSEIKYU_RECEIPT PRIMARY KEY (RECEIPT_NO),"
      " CONSTRAINT UQ_HOSEIKYU_RECEIPT_PERIOD UNIQUE (PATIENT_ID, RECEIPT_KIND, PERIOD))"}},
    // Each run of the statements: the month (a year's 1 January for the
    // yearly statement), the kind, when and by whom, where the pages went,
    // and a row per patient with the receipt number the page carried.
    {"HOSEIKYU_STATEMENT_RUN",
     {"CREATE TABLE HOSEIKYU_STATEMENT_RUN ("
      " RUN_ID BIGINT NOT NULL,"
      " PERIOD DATE NOT NULL,"
      " RUN_KIND VARCHAR(10) CHARACTER SET ASCII NOT NULL,"
      " PATIENT_COUNT INTEGER NOT NULL,"
      " RUN_AT TIMESTAMP NOT NULL,"
      " OS_USER VARCHAR(255) CHARACTER SET UTF8,"
      " MACHINE VARCHAR(255) CHARACTER SET UTF8,"
      " TARGET VARCHAR(1000) CHARACTER SET UTF8,"
      " CONSTRAINT PK_HOSEIKYU_STATEMENT_RUN PRIMARY KEY (RUN_ID))"}},
    {"HOSEIKYU_STATEMENT_RUN_PATIENT",
     {"CREATE TABLE HOSEIKYU_STATEMENT_RUN_PATIENT ("
      " RUN_ID BIGINT NOT NULL,"
      " ROW_NO INTEGER NOT NULL,"
      " PATIENT_ID INTEGER NOT NULL,"
      " RECEIPT_NO BIGINT,"
      " RECEIPT_ISSUE VARCHAR(1) CHARACTER SET ASCII,"
      " CONSTRAINT PK_HOSEIKYU_RUN_PATIENT PRIMARY KEY (RUN_ID, ROW_NO))",
      "CREATE INDEX IX_HOSEIKYU_RUN_PATIENT ON HOSEIKYU_STATEMENT_RUN_PATIENT (PATIENT_ID)"}},
    {"HOSEIKYU_RECEIPT_SEQ", {"CREATE SEQUENCE HOSEIKYU_RECEIPT_SEQ"}, kSequence},
    {"HOSEIKYU_STATEMENT_RUN_SEQ", {"CREATE SEQUENCE HOSEIKYU_STATEMENT_RUN_SEQ"}, kSequence},
    // How each payment came (core/payment_means): a row per payment row
    // whose writer knew it; a payment without one reads by its remarks.
    // Kept apart from NYUKIN so that every writer of NYUKIN, one that lists
    // no columns included, goes on as before; the trigger drops a deleted
    // payment's row.
    {"HOSEIKYU_PAYMENT_MEANS",
     {"CREATE TABLE HOSEIKYU_PAYMENT_MEANS ("
      " NYUKIN_ID INTEGER NOT NULL,"
      " MEANS SMALLINT NOT NULL,"
      " CONSTRAINT PK_HOSEIKYU_PAYMENT_MEANS PRIMARY KEY (NYUKIN_ID))"}},
    {"HOSEIKYU_NYUKIN_MEANS_GONE",
     {BooksSql("payments/means_trigger.sql"),
      "GRANT DELETE ON HOSEIKYU_PAYMENT_MEANS TO TRIGGER HOSEIKYU_NYUKIN_MEANS_GONE"},
     kTrigger},
    // Each journal export written (ledger/journal): the billing months, the
    // product, the file, when and by whom, and the totals it carried.
    {"HOSEIKYU_JOURNAL_EXPORT",
     {"CREATE TABLE HOSEIKYU_JOURNAL_EXPORT ("
      " EXPORT_ID BIGINT NOT NULL,"
      " FIRST_MONTH DATE NOT NULL,"
      " LAST_MONTH DATE NOT NULL,"
      " PRODUCT VARCHAR(10) CHARACTER SET ASCII NOT NULL,"
      " FILE_NAME VARCHAR(1000) CHARACTER SET UTF8,"
      " EXPORTED_AT TIMESTAMP NOT NULL,"
      " OS_USER VARCHAR(255) CHARACTER SET UTF8,"
      " MACHINE VARCHAR(255) CHARACTER SET UTF8,"
      " ENTRY_COUNT INTEGER NOT NULL,"
      " SALES_TOTAL NUMERIC(18,4) NOT NULL,"
      " RECEIPTS_TOTAL NUMERIC(18,4) NOT NULL,"
      " CONSTRAINT PK_HOSEIKYU_JOURNAL_EXPORT PRIMARY KEY (EXPORT_ID))"}},
    {"HOSEIKYU_JOURNAL_EXPORT_SEQ", {"CREATE SEQUENCE HOSEIKYU_JOURNAL_EXPORT_SEQ"}, kSequence},
    // Every bank transfer stored as a payment (ledger/transfers), by the
    // account it came into, so that the same transfer in a later file or a
    // CSV is never stored twice; and the payer names the office confirmed
    // for a patient (PAYER_KEY: the name as PayerNameKey reduces it).
    {"HOSEIKYU_TRANSFER",
     {"CREATE TABLE HOSEIKYU_TRANSFER ("
      " BANK_CODE VARCHAR(4) CHARACTER SET ASCII NOT NULL,"
      " ACCOUNT_NUMBER VARCHAR(10) CHARACTER SET ASCII NOT NULL,"
      " INQUIRY_NO VARCHAR(10) CHARACTER SET ASCII NOT NULL,"
      " TRANSFER_DATE DATE NOT NULL,"
      " AMOUNT NUMERIC(18,4) NOT NULL,"
      " PAYER_NAME VARCHAR(48) CHARACTER SET UTF8 NOT NULL,"
      " PATIENT_ID INTEGER NOT NULL,"
      " BILLING_MONTH DATE NOT NULL,"
      " FILE_NAME VARCHAR(1000) CHARACTER SET UTF8,"
      " IMPORTED_AT TIMESTAMP NOT NULL)",
      "CREATE INDEX IX_HOSEIKYU_TRANSFER_ACCOUNT ON HOSEIKYU_TRANSFER"
      " (BANK_CODE, ACCOUNT_NUMBER, TRANSFER_DATE)",
      "CREATE INDEX IX_HOSEIKYU_TRANSFER_MONTH ON HOSEIKYU_TRANSFER (BILLING_MONTH, PATIENT_ID)"}},
    {"HOSEIKYU_PAYER_NAME",
     {"CREATE TABLE HOSEIKYU_PAYER_NAME ("
      " PATIENT_ID INTEGER NOT NULL,"
      " PAYER_KEY VARCHAR(60) CHARACTER SET UTF8 NOT NULL,"
      " PAYER_NAME VARCHAR(48) CHARACTER SET UTF8 NOT NULL,"
      " REMEMBERED_AT TIMESTAMP NOT NULL,"
      " CONSTRAINT PK_HOSEIKYU_PAYER_NAME PRIMARY KEY (PATIENT_ID, PAYER_KEY))"}},
  };
  return tables;
}

// Whether the catalogue table lists `name` (one of the program's fixed
// names) in its name column.
bool CatalogueLists(Db& db, const char* catalogue, const char* nameColumn, const QString& name) {
  QSqlQuery q = db.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = '%3'")
                             .arg(QLatin1String(catalogue), QLatin1String(nameColumn), name));
  const bool listed = q.next();
  CheckQuery(q);
  return listed;
}

bool Exists(Db& db, const ProgramTable& object) {
  return CatalogueLists(db, object.kind.table, object.kind.nameColumn, object.name);
}

void CreateTable(Db& db, const ProgramTable& table) {
  try {
    Transaction transaction(db);
    for (const QString& statement : table.definition) db.exec(statement);
    transaction.commit();
  } catch (const DbError&) {
    // Two workstations starting at once: the one that came second finds
    // the table made by the first.
    if (Exists(db, table)) return;
    throw;
  }
}

// Every object of the program's the catalogues list, read in one statement:
// the step runs at every start.
QSet<QString> ExistingProgramObjects(Db& db) {
  QStringList selects;
  for (const CatalogueKind& kind : {kTable, kSequence, kException, kProcedure, kTrigger})
    selects << QStringLiteral("SELECT TRIM(%2) FROM %1 WHERE %2 STARTING WITH 'HOSEIKYU_'")
                   .arg(QLatin1String(kind.table), QLatin1String(kind.nameColumn));
  QSqlQuery q = db.query(selects.join(" UNION ALL "));
  QSet<QString> names;
  while (q.next()) names.insert(q.value(0).toString());
  CheckQuery(q);
  return names;
}

}  // namespace

void AddMissingProgramTables(Db& db) {
  const QSet<QString> existing = ExistingProgramObjects(db);
  for (const ProgramTable& table : programTables())
    if (!existing.contains(table.name)) CreateTable(db, table);
}
