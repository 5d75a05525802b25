-- A batch of transfers stored as the month's payments, one row n per
-- patient (parameters PATIENT_n, PAID_ON_n, AMOUNT_n as exact decimal text
-- and REMARKS_n after the billing month and the means, 振込).  The amount is the month's whole
-- payment as the import works it out; StoreTransfer stores it by the
-- payments' one rule (${store_payment}) and the month's balance row is then
-- written from the month's sums as a typed payment writes it
-- (${month_balance_row}); the caller carries it on into the later months.
-- ${row_parameters} and ${calls} are written for the batch's size; the
-- values are all bound.
EXECUTE BLOCK (BILLING_MONTH DATE = ?, MEANS SMALLINT = ?,
    ${row_parameters})
AS
DECLARE PROCEDURE StoreTransfer (PATIENT_ID INTEGER, BILLING_MONTH DATE, PAID_ON DATE,
    PAID NUMERIC(18,4), REMARKS VARCHAR(200), MEANS SMALLINT)
AS
DECLARE NEW_ID INTEGER;
BEGIN
${store_payment}
END
${month_balance_row}
BEGIN
${calls}
END
