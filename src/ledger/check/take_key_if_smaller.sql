-- The head of stream ${stream} (s for seikyu, n for nyukin, z for zandaka)
-- becomes the walk's key when it comes before the key taken so far.
    IF (${stream}_more = 1 AND (key_patient IS NULL OR ${stream}_patient < key_patient
                        OR (${stream}_patient = key_patient AND ${stream}_date < key_date))) THEN
    BEGIN
      key_patient = ${stream}_patient;
      key_date = ${stream}_date;
    END
