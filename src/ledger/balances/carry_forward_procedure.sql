-- The carry-forward of one patient, a local procedure of an EXECUTE BLOCK:
-- re-derives the rows after BILLING_MONTH in month order by the chain step,
-- starting from the kurikoshi of the month's own row or of the latest row
-- before it (a NULL one, or none, counting as 0), however far back that row
-- lies.  Rows off a month's first day are no billing months (the program
-- never writes one): they stay as stored, but their balance is passed on.
-- Every amount stays NUMERIC(18,4) on the way.
DECLARE PROCEDURE CarryForward (PATIENT_ID INTEGER, BILLING_MONTH DATE)
AS
${chain_declarations}
BEGIN
  chain_carry = COALESCE((SELECT FIRST 1 Y.KURIKOSHI FROM ZANDAKA Y
      WHERE Y.PATIENT_ID = : PATIENT_ID AND Y.CLAIM_DATE <= : BILLING_MONTH
      ORDER BY Y.PATIENT_ID DESC, Y.CLAIM_DATE DESC), 0);
  FOR SELECT claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka
      WHERE patient_id = : PATIENT_ID AND claim_date > : BILLING_MONTH
      ORDER BY claim_date
      INTO : chain_date, : chain_zenzan, : chain_seikyu, : chain_nyukin, : chain_kurikoshi DO
  BEGIN
${chain_step}
    IF (EXTRACT(DAY FROM chain_date) = 1) THEN
      UPDATE zandaka SET zenzan = : new_zenzan, kurikoshi = : new_kurikoshi
        WHERE patient_id = : PATIENT_ID AND claim_date = : chain_date;
  END
END
