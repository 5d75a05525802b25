-- The repair's visit of the ledger walk (ledger_walk.sql): suspends every
-- zandaka row the repair changes or adds, with its stored and derived
-- amounts.  The balance carried starts, per patient, at the zenzan of the
-- patient's earliest zandaka row (0 when NULL).  A row on a month's first
-- day, or a first day without a row, takes the month's sums; a row off the
-- first day is read as stored.  Dates off the first day without a row are
-- passed over: the repair never adds one.  Rows of closed billing months
-- (HOSEIKYU_LEDGER_CLOSE) are never written: their stored kurikoshi is
-- carried on as it stands, so that the open months follow on from the
-- closed ones as they are.
    IF (closed_read = 0) THEN
    BEGIN
      closed_through = (SELECT CLOSED_THROUGH FROM HOSEIKYU_LEDGER_CLOSE WHERE CLOSE_KEY = 1);
      closed_read = 1;
    END
    IF (first_of_patient = 1 AND has_row = 1) THEN
      chain_carry = COALESCE(row_zenzan, 0);
    ELSE IF (first_of_patient = 1) THEN
      chain_carry = COALESCE((SELECT FIRST 1 zenzan FROM zandaka WHERE patient_id = : key_patient
                              ORDER BY patient_id, claim_date), 0);
    IF (key_date < DATEADD(1 MONTH TO closed_through)) THEN
    BEGIN
      IF (has_row = 1) THEN chain_carry = COALESCE(row_kurikoshi, 0);
    END
    ELSE IF (has_row = 1 OR EXTRACT(DAY FROM key_date) = 1) THEN
    BEGIN
      chain_date = key_date;
      chain_zenzan = row_zenzan;
      chain_kurikoshi = row_kurikoshi;
      chain_seikyu = IIF(EXTRACT(DAY FROM key_date) = 1, billed, row_seikyu);
      chain_nyukin = IIF(EXTRACT(DAY FROM key_date) = 1, paid, row_nyukin);
${balances/chain_step}
      IF (has_row = 0 OR row_zenzan IS DISTINCT FROM new_zenzan
          OR row_seikyu IS DISTINCT FROM chain_seikyu OR row_nyukin IS DISTINCT FROM chain_nyukin
          OR row_kurikoshi IS DISTINCT FROM new_kurikoshi) THEN
      BEGIN
        out_patient = key_patient;
        out_date = key_date;
        out_has_row = has_row;
        old_zenzan = row_zenzan;
        old_seikyu = row_seikyu;
        old_nyukin = row_nyukin;
        old_kurikoshi = row_kurikoshi;
        out_zenzan = new_zenzan;
        out_seikyu = chain_seikyu;
        out_nyukin = chain_nyukin;
        out_kurikoshi = new_kurikoshi;
        SUSPEND;
      END
    END
