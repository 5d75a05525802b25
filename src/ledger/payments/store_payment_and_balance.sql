-- A payment stored, the month's balance row written by the one writer and
-- the later months carried on, in one round trip: the typed payment.
EXECUTE BLOCK (PATIENT_ID INTEGER = ?, BILLING_MONTH DATE = ?, PAID_ON DATE = ?,
               AMOUNT VARCHAR(40) = ?, REMARKS VARCHAR(200) = ?)
${balances/month_balance_outputs}
AS
DECLARE NEW_ID INTEGER;
${balances/month_balance_procedures}
BEGIN
${month_payment}
${balances/month_balance_result}
END
