-- What a block that stores a month's balance returns
-- (month_balance_result.sql), read by RunMonthBalanceBlock.
RETURNS (OUT_OF_RANGE SMALLINT, OUT_ZENZAN VARCHAR(32), OUT_SEIKYU VARCHAR(32),
         OUT_NYUKIN VARCHAR(32), OUT_KURIKOSHI VARCHAR(32))
