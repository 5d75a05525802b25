-- A batch of planned zandaka rows written by key: for each row n the
-- parameters Pn (patient), Mn (month) and Zn, Sn, Nn, Kn (the four amounts
-- as exact decimal text).  ${row_parameters} and ${writes} are written for
-- the batch's size; the values are all bound.
EXECUTE BLOCK (${row_parameters})
AS
BEGIN
${writes}
END
