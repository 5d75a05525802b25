-- One claim of the month imported: for the care share and then the self
-- pay, a row cancelling what earlier billing months hold for the same
-- patient, provider and service month when that does not add up to 0, then
-- the claim's own row; then the month's balance row by the one writer.
--
-- Ids are the largest seikyu_id plus one (0 for an empty table), as
-- everywhere else.  The largest is read once per import, after its
-- deletions, and counted on in the transaction's context: nothing else
-- inserts seikyu rows in the import's transaction, so the ids are those a
-- read for every row would give, without the read walking, for every row,
-- past the index entries of the rows the import deleted at the top.
-- ${care_claim_type} and ${self_pay_claim_type} are the program's claim types.
EXECUTE BLOCK (PATIENT_ID INTEGER = ?, PROVIDER_ID VARCHAR(20) = ?, BILLING_MONTH DATE = ?,
    SERVICE_MONTH DATE = ?,
    CARE_AMOUNT VARCHAR(40) = ?, CARE_REMARKS VARCHAR(200) = ?, CARE_OFFSET_REMARKS VARCHAR(200) = ?,
    SELF_PAY VARCHAR(40) = ?, SELF_PAY_REMARKS VARCHAR(200) = ?,
    SELF_PAY_OFFSET_REMARKS VARCHAR(200) = ?)
AS
DECLARE KIND INTEGER;
DECLARE CLAIM_TYPE INTEGER;
DECLARE AMOUNT NUMERIC(18,4);
DECLARE REMARKS VARCHAR(200);
DECLARE OFFSET_REMARKS VARCHAR(200);
DECLARE EARLIER NUMERIC(18,4);

DECLARE PROCEDURE InsertSeikyuRow (PATIENT_ID INTEGER, BILLING_MONTH DATE, SERVICE_MONTH DATE,
    CLAIM_TYPE INTEGER, PROVIDER_ID VARCHAR(20), AMOUNT NUMERIC(18,4), REMARKS VARCHAR(200))
AS
DECLARE NEW_ID INTEGER;
DECLARE SET_RESULT INTEGER;
BEGIN
  NEW_ID = RDB$GET_CONTEXT('USER_TRANSACTION', 'IMPORT_NEXT_SEIKYU_ID');
  IF (NEW_ID IS NULL) THEN
    SELECT COALESCE(MAX(SEIKYU_ID) + 1, 0) FROM SEIKYU INTO NEW_ID;
  SET_RESULT = RDB$SET_CONTEXT('USER_TRANSACTION', 'IMPORT_NEXT_SEIKYU_ID', NEW_ID + 1);
  INSERT INTO SEIKYU (SEIKYU_ID, PATIENT_ID, CLAIM_DATE, TARGET_DATE, CLAIM_TYPE, PROVIDER_ID,
      KINGAKU, REMARKS)
    VALUES (: NEW_ID, : PATIENT_ID, : BILLING_MONTH, : SERVICE_MONTH, : CLAIM_TYPE, : PROVIDER_ID,
      : AMOUNT, : REMARKS);
END

${balances/month_balance_row}
BEGIN
  -- The amount of each claim type, care first, then self-pay: when the rows
  -- of earlier billing months for the patient, provider and service month
  -- do not add up to 0, a row cancelling them; then the amount of the row.
  KIND = 1;
  WHILE (KIND <= 2) DO
  BEGIN
    IF (KIND = 1) THEN
    BEGIN
      CLAIM_TYPE = ${care_claim_type};
      AMOUNT = CAST(CARE_AMOUNT AS NUMERIC(18,4));
      REMARKS = CARE_REMARKS;
      OFFSET_REMARKS = CARE_OFFSET_REMARKS;
    END
    ELSE
    BEGIN
      CLAIM_TYPE = ${self_pay_claim_type};
      AMOUNT = CAST(SELF_PAY AS NUMERIC(18,4));
      REMARKS = SELF_PAY_REMARKS;
      OFFSET_REMARKS = SELF_PAY_OFFSET_REMARKS;
    END
    EARLIER = NULL;
    SELECT SUM(KINGAKU) FROM SEIKYU
      WHERE CLAIM_TYPE = : CLAIM_TYPE AND PATIENT_ID = : PATIENT_ID
        AND PROVIDER_ID = : PROVIDER_ID AND CLAIM_DATE < : BILLING_MONTH
        AND TARGET_DATE = : SERVICE_MONTH
      INTO EARLIER;
    IF (COALESCE(EARLIER, 0) <> 0) THEN
      EXECUTE PROCEDURE InsertSeikyuRow (PATIENT_ID, BILLING_MONTH, SERVICE_MONTH, CLAIM_TYPE,
        PROVIDER_ID, -EARLIER, OFFSET_REMARKS);
    IF (AMOUNT <> 0) THEN
      EXECUTE PROCEDURE InsertSeikyuRow (PATIENT_ID, BILLING_MONTH, SERVICE_MONTH, CLAIM_TYPE,
        PROVIDER_ID, AMOUNT, REMARKS);
    KIND = KIND + 1;
  END
  -- The month's balance row from the month's sums, as a typed payment
  -- writes it.
  EXECUTE PROCEDURE StoreMonthBalanceRow (PATIENT_ID, BILLING_MONTH);
END
