-- A payment stored, the month's balance row written by the one writer and
-- the later months carried on, in one round trip: the typed payment.  The
-- change history names the transaction's OPERATION.
EXECUTE BLOCK (PATIENT_ID INTEGER = ?, BILLING_MONTH DATE = ?, PAID_ON DATE = ?,
               AMOUNT VARCHAR(40) = ?, REMARKS VARCHAR(200) = ?, MEANS SMALLINT = ?,
               OPERATION VARCHAR(40) CHARACTER SET UTF8 = ?)
${balances/month_balance_outputs}
AS
DECLARE NEW_ID INTEGER;
DECLARE NAMED INTEGER;
${balances/month_balance_procedures}
BEGIN
  NAMED = RDB$SET_CONTEXT('USER_TRANSACTION', 'HOSEIKYU_OPERATION', : OPERATION);
${month_payment}
${balances/month_balance_result}
END
