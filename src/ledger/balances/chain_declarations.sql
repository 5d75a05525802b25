-- The variables of the balance chain step (chain_step.sql).
DECLARE chain_carry NUMERIC(18,4);
DECLARE chain_date DATE;
DECLARE chain_zenzan NUMERIC(18,4);
DECLARE chain_seikyu NUMERIC(18,4);
DECLARE chain_nyukin NUMERIC(18,4);
DECLARE chain_kurikoshi NUMERIC(18,4);
DECLARE new_zenzan NUMERIC(18,4);
DECLARE new_kurikoshi NUMERIC(18,4);
