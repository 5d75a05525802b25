-- The one step of the balance chain, shared by every block that derives
-- zenzan and kurikoshi: the month row writer, the carry-forward of one
-- patient and of many, the check and the repair.
--
-- Before the step, chain_carry holds the balance carried into the row
-- (NULL only for a patient's earliest row whose opening balance is NULL),
-- chain_date its date and chain_zenzan .. chain_kurikoshi its amounts as
-- they are to be read.  A row on the first of a month gets chain_carry as
-- new_zenzan and new_zenzan + seikyu - nyukin as new_kurikoshi (NULL when an
-- operand is NULL); a row off a month's first day keeps its zenzan and
-- kurikoshi.  The step then carries the row's new_kurikoshi on, a NULL one
-- as 0.
    IF (EXTRACT(DAY FROM chain_date) = 1) THEN
    BEGIN
      new_zenzan = chain_carry;
      new_kurikoshi = chain_carry + chain_seikyu - chain_nyukin;
    END
    ELSE
    BEGIN
      new_zenzan = chain_zenzan;
      new_kurikoshi = chain_kurikoshi;
    END
    chain_carry = COALESCE(new_kurikoshi, 0);
