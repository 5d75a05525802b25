-- A payment row deleted takes its means with it, whoever deletes it: the
-- typed payment deletes the month's row and inserts one under the next id,
-- which may be the id just deleted, and a writer that keeps no means must
-- not leave the new row with the old row's means.
CREATE TRIGGER HOSEIKYU_NYUKIN_MEANS_GONE FOR NYUKIN ACTIVE AFTER DELETE POSITION 32001
AS
BEGIN
  DELETE FROM HOSEIKYU_PAYMENT_MEANS WHERE NYUKIN_ID = OLD.NYUKIN_ID;
END
