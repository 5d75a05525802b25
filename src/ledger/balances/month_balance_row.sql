-- The one writer of a month's balance row, a local procedure of an
-- EXECUTE BLOCK: the typed payment, the billing detail save, the billing
-- import and the debit import all store the row through it.
--
-- zenzan is the balance the month starts from (previous_balance.sql), else
-- 0; seikyu and nyukin are the sums of the month's seikyu and nyukin rows
-- (0 without rows); kurikoshi follows from them by the chain step.  The row
-- is inserted when missing.  BILLING_MONTH is the first of a month.  The
-- months after it are left to the caller (carry_forward_procedure.sql).
DECLARE PROCEDURE StoreMonthBalanceRow (PATIENT_ID INTEGER, BILLING_MONTH DATE)
AS
${chain_declarations}
BEGIN
    chain_date = BILLING_MONTH;
    chain_carry = COALESCE(${previous_balance}, 0);
    chain_seikyu = COALESCE((SELECT SUM(kingaku) FROM seikyu
      WHERE patient_id = : PATIENT_ID AND claim_date = : BILLING_MONTH), 0);
    chain_nyukin = COALESCE((SELECT SUM(kingaku) FROM nyukin
      WHERE patient_id = : PATIENT_ID AND claim_date = : BILLING_MONTH), 0);
${chain_step}
    UPDATE OR INSERT INTO zandaka (claim_date, patient_id, zenzan, seikyu, nyukin, kurikoshi)
      VALUES (: BILLING_MONTH, : PATIENT_ID, : new_zenzan, : chain_seikyu, : chain_nyukin,
              : new_kurikoshi)
      MATCHING (patient_id, claim_date);
END
