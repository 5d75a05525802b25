-- The balance the patient's month starts from, the ledger's one rule of the
-- previous balance: the month's own zenzan when its row holds one (so an
-- opening balance in a first row stays), otherwise the kurikoshi of the
-- patient's latest row before the month (a NULL one counting as 0); NULL
-- when there is neither.  An expression over ${patient} and ${month} (a
-- column, a bound parameter or a PSQL variable).  The latest earlier row is
-- found walking the descending (patient, month) index: one probe.
COALESCE((SELECT M.ZENZAN FROM ZANDAKA M WHERE M.PATIENT_ID = ${patient} AND M.CLAIM_DATE = ${month}),
  (SELECT FIRST 1 COALESCE(Y.KURIKOSHI, 0) FROM ZANDAKA Y
    WHERE Y.PATIENT_ID = ${patient} AND Y.CLAIM_DATE < ${month}
    ORDER BY Y.PATIENT_ID DESC, Y.CLAIM_DATE DESC))
