-- The imported claims of a batch of rows deleted, before the batch is
-- imported again: for each row (its patient and service month, parameters
-- PATIENT_ID_n and SERVICE_MONTH_n after BILLING_MONTH) the seikyu rows of
-- each imported claim type.  ${row_parameters} and ${deletions} are written
-- for the batch's size; the values are all bound.  The next seikyu id the
-- import counts on is forgotten, as the deletions may have freed the top.
EXECUTE BLOCK (BILLING_MONTH DATE = ?,
    ${row_parameters})
AS
DECLARE SET_RESULT INTEGER;
DECLARE PROCEDURE DeleteImportedBill (CLAIM_TYPE INTEGER, PATIENT_ID INTEGER,
    BILLING_MONTH DATE, SERVICE_MONTH DATE)
AS
BEGIN
  DELETE FROM SEIKYU WHERE CLAIM_TYPE = : CLAIM_TYPE AND PATIENT_ID = : PATIENT_ID
    AND CLAIM_DATE = : BILLING_MONTH AND TARGET_DATE = : SERVICE_MONTH;
END
BEGIN
${deletions}
  SET_RESULT = RDB$SET_CONTEXT('USER_TRANSACTION', 'IMPORT_NEXT_SEIKYU_ID', NULL);
END
