-- A batch of a statement run's pages stored: for each row n the parameters
-- Rn (the page's row in the run), Pn (patient), Nn (receipt number, NULL
-- for a page without a receipt), In (F numbered now, R reissued, C
-- corrected), Wn (1 on the receipt's first page, which stores it), Fn (the payments' fingerprint) and An (the total, as exact
-- decimal text), and a call of StorePage.  ${row_parameters} and ${calls}
-- are written for the batch's size; the values are all bound.
EXECUTE BLOCK (RUN_ID BIGINT = ?, RECEIPT_KIND VARCHAR(1) = ?, PERIOD DATE = ?,
    ${row_parameters})
AS
DECLARE PROCEDURE StorePage (RUN_ID BIGINT, RECEIPT_KIND VARCHAR(1), PERIOD DATE,
    ROW_NO INTEGER, PATIENT_ID INTEGER, RECEIPT_NO BIGINT, ISSUE VARCHAR(1),
    STORE_RECEIPT SMALLINT, FINGERPRINT VARCHAR(64), AMOUNT VARCHAR(40))
AS
BEGIN
  IF (STORE_RECEIPT = 1) THEN
  BEGIN
    IF (ISSUE = 'F') THEN
      INSERT INTO HOSEIKYU_RECEIPT (RECEIPT_NO, PATIENT_ID, RECEIPT_KIND, PERIOD, FINGERPRINT,
          AMOUNT, FIRST_RUN, LAST_RUN)
        VALUES (: RECEIPT_NO, : PATIENT_ID, : RECEIPT_KIND, : PERIOD, : FINGERPRINT,
          CAST(: AMOUNT AS NUMERIC(18,4)), : RUN_ID, : RUN_ID);
    ELSE IF (ISSUE = 'R') THEN
      UPDATE HOSEIKYU_RECEIPT SET LAST_RUN = : RUN_ID WHERE RECEIPT_NO = : RECEIPT_NO;
    ELSE IF (ISSUE = 'C') THEN
      UPDATE HOSEIKYU_RECEIPT SET FINGERPRINT = : FINGERPRINT,
          AMOUNT = CAST(: AMOUNT AS NUMERIC(18,4)), LAST_RUN = : RUN_ID
        WHERE RECEIPT_NO = : RECEIPT_NO;
  END
  INSERT INTO HOSEIKYU_STATEMENT_RUN_PATIENT (RUN_ID, ROW_NO, PATIENT_ID, RECEIPT_NO,
      RECEIPT_ISSUE)
    VALUES (: RUN_ID, : ROW_NO, : PATIENT_ID, : RECEIPT_NO, : ISSUE);
END
BEGIN
${calls}
END
