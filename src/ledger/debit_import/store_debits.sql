-- A batch of debited payments stored, one payment row per patient and month
-- for each row n (parameters PATIENT_n, AMOUNT_n as exact decimal text and
-- ADDING_n after the month, the debit date, the remarks and the means, 口座振替).
-- StoreDebit stores the debited amount by the payments' one rule (${store_payment}),
-- added to the month's earlier payments when adding; the month's balance
-- row is then written from the month's sums as a typed payment writes it
-- (${month_balance_row}); the caller carries it on into the later months.
-- ${row_parameters} and ${calls} are written for the batch's size; the
-- values are all bound.
EXECUTE BLOCK (BILLING_MONTH DATE = ?, DEBIT_DATE DATE = ?, REMARKS VARCHAR(200) = ?,
    MEANS SMALLINT = ?,
    ${row_parameters})
AS
DECLARE PROCEDURE StoreDebit (PATIENT_ID INTEGER, BILLING_MONTH DATE, DEBIT_DATE DATE,
    AMOUNT NUMERIC(18,4), ADDING SMALLINT, REMARKS VARCHAR(200), MEANS SMALLINT)
AS
DECLARE PAID NUMERIC(18,4);
DECLARE NEW_ID INTEGER;
BEGIN
  PAID = AMOUNT;
  IF (ADDING = 1) THEN
    PAID = PAID + COALESCE((SELECT SUM(KINGAKU) FROM NYUKIN
                            WHERE PATIENT_ID = : PATIENT_ID AND CLAIM_DATE = : BILLING_MONTH), 0);
${store_payment}
END
${month_balance_row}
BEGIN
${calls}
END
