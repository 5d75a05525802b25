-- The patient's month row written by the one writer and the later months
-- carried on, in one round trip.
EXECUTE BLOCK (PATIENT_ID INTEGER = ?, BILLING_MONTH DATE = ?)
${month_balance_outputs}
AS
${month_balance_procedures}
BEGIN
${month_balance_result}
END
