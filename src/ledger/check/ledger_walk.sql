-- The one walk over seikyu, nyukin and zandaka in (patient_id, claim_date)
-- order, for the check and the repair (ledger_walk_sql.h says what the visit
-- sees).  The three cursors run along their indexes and are merged: each
-- turn takes the smallest key at their heads, sums the seikyu and nyukin
-- rows of that key, reads its zandaka row if any, and runs ${visit}.
-- ${input} is the parameter ONE_PATIENT and ${patient_condition} its WHERE
-- when the walk covers one patient, both empty for the whole ledger.  Each
-- patient's first key sends a row of its own with out_visited, the count
-- of patients reached, for the walk's progress.
EXECUTE BLOCK ${input}RETURNS (${returns}, out_visited INTEGER)
AS
DECLARE key_patient INTEGER;
DECLARE key_date DATE;
DECLARE first_of_patient SMALLINT;
DECLARE billed NUMERIC(18,4);
DECLARE paid NUMERIC(18,4);
DECLARE has_row SMALLINT;
DECLARE row_zenzan NUMERIC(18,4);
DECLARE row_seikyu NUMERIC(18,4);
DECLARE row_nyukin NUMERIC(18,4);
DECLARE row_kurikoshi NUMERIC(18,4);
DECLARE earlier_row SMALLINT = 0;
DECLARE earlier_kurikoshi NUMERIC(18,4);
DECLARE last_patient INTEGER;
DECLARE patients_reached INTEGER = 0;
DECLARE s_patient INTEGER;
DECLARE s_date DATE;
DECLARE s_amount NUMERIC(18,4);
DECLARE s_more SMALLINT = 1;
DECLARE n_patient INTEGER;
DECLARE n_date DATE;
DECLARE n_amount NUMERIC(18,4);
DECLARE n_more SMALLINT = 1;
DECLARE z_patient INTEGER;
DECLARE z_date DATE;
DECLARE z_zenzan NUMERIC(18,4);
DECLARE z_seikyu NUMERIC(18,4);
DECLARE z_nyukin NUMERIC(18,4);
DECLARE z_kurikoshi NUMERIC(18,4);
DECLARE z_more SMALLINT = 1;
${declarations}
DECLARE bills CURSOR FOR (SELECT patient_id, claim_date, kingaku FROM seikyu ${patient_condition} ORDER BY patient_id, claim_date);
DECLARE payments CURSOR FOR (SELECT patient_id, claim_date, kingaku FROM nyukin ${patient_condition} ORDER BY patient_id, claim_date);
DECLARE balances CURSOR FOR (SELECT patient_id, claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka ${patient_condition} ORDER BY patient_id, claim_date);
BEGIN
  OPEN bills;
  OPEN payments;
  OPEN balances;
  FETCH bills INTO s_patient, s_date, s_amount; IF (ROW_COUNT = 0) THEN s_more = 0;
  FETCH payments INTO n_patient, n_date, n_amount; IF (ROW_COUNT = 0) THEN n_more = 0;
  FETCH balances INTO z_patient, z_date, z_zenzan, z_seikyu, z_nyukin, z_kurikoshi; IF (ROW_COUNT = 0) THEN z_more = 0;
  WHILE (s_more = 1 OR n_more = 1 OR z_more = 1) DO
  BEGIN
    -- The smallest key at the heads of the three streams.
    key_patient = NULL;
${bill_key}
${payment_key}
${balance_key}
    first_of_patient = IIF(key_patient IS DISTINCT FROM last_patient, 1, 0);
    IF (first_of_patient = 1) THEN
    BEGIN
      last_patient = key_patient;
      earlier_row = 0;
      earlier_kurikoshi = NULL;
      patients_reached = patients_reached + 1;
      out_visited = patients_reached;
      SUSPEND;
      out_visited = NULL;
    END
    billed = 0;
    WHILE (s_more = 1 AND s_patient = key_patient AND s_date = key_date) DO
    BEGIN
      billed = billed + COALESCE(s_amount, 0);
      FETCH bills INTO s_patient, s_date, s_amount; IF (ROW_COUNT = 0) THEN s_more = 0;
    END
    paid = 0;
    WHILE (n_more = 1 AND n_patient = key_patient AND n_date = key_date) DO
    BEGIN
      paid = paid + COALESCE(n_amount, 0);
      FETCH payments INTO n_patient, n_date, n_amount; IF (ROW_COUNT = 0) THEN n_more = 0;
    END
    has_row = 0;
    row_zenzan = NULL;
    row_seikyu = NULL;
    row_nyukin = NULL;
    row_kurikoshi = NULL;
    IF (z_more = 1 AND z_patient = key_patient AND z_date = key_date) THEN
    BEGIN
      has_row = 1;
      row_zenzan = z_zenzan;
      row_seikyu = z_seikyu;
      row_nyukin = z_nyukin;
      row_kurikoshi = z_kurikoshi;
      FETCH balances INTO z_patient, z_date, z_zenzan, z_seikyu, z_nyukin, z_kurikoshi; IF (ROW_COUNT = 0) THEN z_more = 0;
    END
${visit}
    IF (has_row = 1) THEN
    BEGIN
      earlier_row = 1;
      earlier_kurikoshi = row_kurikoshi;
    END
  END
  CLOSE bills;
  CLOSE payments;
  CLOSE balances;
END
