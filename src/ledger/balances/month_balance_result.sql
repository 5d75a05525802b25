-- The month's row written, the later months carried, and the row returned
-- as exact text.  A balance past the range of NUMERIC(18,4) (an integer or
-- arithmetic overflow) leaves the month's row as it was and returns OUT_OF_RANGE = 1, which the
-- caller refuses as input.
  OUT_OF_RANGE = 0;
  BEGIN
    EXECUTE PROCEDURE StoreMonthBalanceRow (PATIENT_ID, BILLING_MONTH);
    WHEN GDSCODE exception_integer_overflow, GDSCODE arith_except DO
      OUT_OF_RANGE = 1;
  END
  IF (OUT_OF_RANGE = 0) THEN
  BEGIN
    EXECUTE PROCEDURE CarryForward (PATIENT_ID, BILLING_MONTH);
    SELECT CAST(zenzan AS VARCHAR(32)), CAST(seikyu AS VARCHAR(32)), CAST(nyukin AS VARCHAR(32)),
           CAST(kurikoshi AS VARCHAR(32))
      FROM zandaka WHERE patient_id = : PATIENT_ID AND claim_date = : BILLING_MONTH
      INTO : OUT_ZENZAN, : OUT_SEIKYU, : OUT_NYUKIN, : OUT_KURIKOSHI;
  END
  SUSPEND;
