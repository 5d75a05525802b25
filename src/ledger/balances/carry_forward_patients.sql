-- The carry-forward of many patients from a month on, the month's own row
-- included, as one walk along the rows in patient and date order.  Each
-- patient starts from the kurikoshi of its latest row before the month (a
-- NULL one counting as 0), or, with none, from its earliest row's zenzan,
-- the opening balance, which stays.  Only rows whose values change are
-- written.  FROM_MONTH is the month; ${patient_parameters} declares the
-- patients' ids as further input parameters (", FIRST_1 INTEGER = ?, ...")
-- and ${patients} is the condition on patient_id over them, as the
-- statement is cut by patient runs (PropagateBalancesForPatients);
-- ${carry_into_month} is the balance carried into the month for row_patient
-- (EarlierCarrySql).
EXECUTE BLOCK (FROM_MONTH DATE = ?${patient_parameters})
AS
DECLARE row_patient INTEGER;
DECLARE last_patient INTEGER;
${chain_declarations}
BEGIN
  FOR SELECT patient_id, claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka
      WHERE claim_date >= : FROM_MONTH AND ${patients}
      ORDER BY patient_id, claim_date
      INTO row_patient, chain_date, chain_zenzan, chain_seikyu, chain_nyukin, chain_kurikoshi DO
  BEGIN
    IF (row_patient IS DISTINCT FROM last_patient) THEN
    BEGIN
      last_patient = row_patient;
      chain_carry = COALESCE(${carry_into_month}, chain_zenzan);
    END
${chain_step}
    IF (new_zenzan IS DISTINCT FROM chain_zenzan OR new_kurikoshi IS DISTINCT FROM chain_kurikoshi) THEN
      UPDATE zandaka SET zenzan = : new_zenzan, kurikoshi = : new_kurikoshi
        WHERE patient_id = : row_patient AND claim_date = : chain_date;
  END
END
