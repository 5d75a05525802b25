-- Refuses a write into a closed billing month, within a trigger or
-- procedure that declares closed_through DATE and refused DATE:
-- ${month_before} and ${month_after} are the month of the row as it was and
-- as it is to be (NULL for a side that is not there).  The months up to and
-- including HOSEIKYU_LEDGER_CLOSE.CLOSED_THROUGH (the first of its month) are
-- closed; a row dated within a month belongs to it.  The exception names
-- the month as YYYY-MM-DD, which the program reads back for its message.
-- Read inline rather than through a procedure: a call per row costs more
-- than the rest of the history together.
  SELECT CLOSED_THROUGH FROM HOSEIKYU_LEDGER_CLOSE WHERE CLOSE_KEY = 1 INTO closed_through;
  IF (closed_through IS NOT NULL) THEN
  BEGIN
    closed_through = DATEADD(1 MONTH TO closed_through);
    IF (${month_before} < closed_through) THEN refused = ${month_before};
    ELSE IF (${month_after} < closed_through) THEN refused = ${month_after};
    IF (refused IS NOT NULL) THEN
      EXCEPTION HOSEIKYU_MONTH_CLOSED USING (
        CAST(DATEADD(1 - EXTRACT(DAY FROM refused) DAY TO refused) AS VARCHAR(10)));
  END
