-- A batch of the transfers stored, one row n per transfer (PATIENT_n,
-- INQUIRY_n, DAY_n, AMOUNT_n as exact decimal text, PAYER_n, PAYER_KEY_n and
-- REMEMBER_n after the month, the account and the file's name): each goes
-- into HOSEIKYU_TRANSFER, so that it is known when it comes again, and a
-- payer name the office confirmed for the patient is remembered.
-- ${row_parameters} and ${inserts} are written for the batch's size.
EXECUTE BLOCK (BILLING_MONTH DATE = ?, BANK_CODE VARCHAR(4) = ?, ACCOUNT_NUMBER VARCHAR(10) = ?,
    FILE_NAME VARCHAR(1000) CHARACTER SET UTF8 = ?,
    ${row_parameters})
AS
BEGIN
${inserts}
END
