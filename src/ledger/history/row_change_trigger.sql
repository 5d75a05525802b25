-- Every change of a billed or paid row goes through HOSEIKYU_RECORD_CHANGE;
-- an update that changes nothing is no change.  ${table} is SEIKYU or
-- NYUKIN, ${id} its id column, ${day} the row's day (the service month of a
-- bill, the day a payment came), ${claim_type} the claim type of a bill
-- (NULL for a payment, whose OLD and NEW name none).
CREATE TRIGGER ${trigger} FOR ${table} ACTIVE AFTER INSERT OR UPDATE OR DELETE
  POSITION 32000
AS
BEGIN
  IF (UPDATING AND NEW.${id} = OLD.${id}
      AND NEW.PATIENT_ID = OLD.PATIENT_ID AND NEW.CLAIM_DATE = OLD.CLAIM_DATE
      AND NEW.${day} IS NOT DISTINCT FROM OLD.${day}
      AND ${claim_type_unchanged}
      AND NEW.PROVIDER_ID IS NOT DISTINCT FROM OLD.PROVIDER_ID
      AND NEW.KINGAKU IS NOT DISTINCT FROM OLD.KINGAKU
      AND NEW.REMARKS IS NOT DISTINCT FROM OLD.REMARKS) THEN
    EXIT;
  EXECUTE PROCEDURE HOSEIKYU_RECORD_CHANGE ('${table}',
    CASE WHEN INSERTING THEN 'I' WHEN UPDATING THEN 'U' ELSE 'D' END,
    COALESCE(NEW.${id}, OLD.${id}),
    OLD.PATIENT_ID, OLD.CLAIM_DATE, OLD.${day}, ${old_claim_type}, OLD.PROVIDER_ID,
    OLD.KINGAKU, OLD.REMARKS,
    NEW.PATIENT_ID, NEW.CLAIM_DATE, NEW.${day}, ${new_claim_type}, NEW.PROVIDER_ID,
    NEW.KINGAKU, NEW.REMARKS);
END
