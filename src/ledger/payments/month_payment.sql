-- The payments' one rule as PSQL statements: the patient's payment rows of
-- the month are deleted and one row is inserted with the next id (the
-- largest nyukin_id plus one, taken after the deletion; 0 in an empty table)
-- and no provider.  ${patient}, ${month}, ${paid_on}, ${amount} (NUMERIC),
-- ${remarks} and ${means} (a PaymentMeans code, NULL when the writer knows
-- none) are the values of the block; ${new_id} names an INTEGER variable it
-- declares.  The deletion has dropped the old rows' means (means_trigger.sql).
  DELETE FROM NYUKIN WHERE PATIENT_ID = ${patient} AND CLAIM_DATE = ${month};
  SELECT COALESCE(MAX(NYUKIN_ID) + 1, 0) FROM NYUKIN INTO ${new_id};
  INSERT INTO NYUKIN (NYUKIN_ID, PATIENT_ID, CLAIM_DATE, NYUKIN_DATE, PROVIDER_ID, KINGAKU, REMARKS)
    VALUES (: ${new_id}, ${patient}, ${month}, ${paid_on}, NULL, ${amount}, ${remarks});
  IF (${means} IS NOT NULL) THEN
    UPDATE OR INSERT INTO HOSEIKYU_PAYMENT_MEANS (NYUKIN_ID, MEANS) VALUES (: ${new_id}, ${means})
      MATCHING (NYUKIN_ID);
