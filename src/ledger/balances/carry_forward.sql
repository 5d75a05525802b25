-- The carry-forward of one patient after a month, on its own.
EXECUTE BLOCK (PATIENT_ID INTEGER = ?, BILLING_MONTH DATE = ?)
AS
${carry_forward_procedure}
BEGIN
  EXECUTE PROCEDURE CarryForward (PATIENT_ID, BILLING_MONTH);
END
