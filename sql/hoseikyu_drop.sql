/* Drops the ledger tables so that hoseikyu.sql can create them anew.
   Tables that are not there are skipped, so a first run succeeds.  A table
   that holds rows is never dropped: it stays, and hoseikyu.sql then fails on
   it instead of the rows being lost. */
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE table_name VARCHAR(31);
DECLARE has_rows INTEGER;
BEGIN
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
      WHERE RDB$RELATION_NAME IN ('ZANDAKA', 'NYUKIN', 'SEIKYU')
      INTO :table_name DO
  BEGIN
    EXECUTE STATEMENT 'SELECT COUNT(*) FROM (SELECT FIRST 1 1 AS X FROM ' || table_name || ')'
      INTO :has_rows;
    IF (has_rows = 0) THEN
      EXECUTE STATEMENT 'DROP TABLE ' || table_name;
  END
END^
SET TERM ; ^
COMMIT;
