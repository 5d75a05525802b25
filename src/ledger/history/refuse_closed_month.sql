-- Refuses a write into a closed billing month: the month of the row as it
-- was or as it is to be, NULL for none.  A month is closed up to and
-- including HOSEIKYU_LEDGER_CLOSE.CLOSED_THROUGH (the first of its month); a
-- row dated within a month belongs to it.  The exception names the month as
-- YYYY-MM-DD, which the program reads back for its own message.
CREATE PROCEDURE HOSEIKYU_REFUSE_CLOSED_MONTH (ROW_MONTH DATE)
AS
BEGIN
  IF (ROW_MONTH IS NOT NULL AND EXISTS (SELECT 1 FROM HOSEIKYU_LEDGER_CLOSE C
        WHERE C.CLOSE_KEY = 1 AND : ROW_MONTH < DATEADD(1 MONTH TO C.CLOSED_THROUGH))) THEN
    EXCEPTION HOSEIKYU_MONTH_CLOSED USING (
      CAST(DATEADD(1 - EXTRACT(DAY FROM ROW_MONTH) DAY TO ROW_MONTH) AS VARCHAR(10)));
END
