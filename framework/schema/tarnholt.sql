-- System database: users, their rights and the branches.
-- Written by user administration, read by every login.

-- One row per user. The user name and the password are stored only as the
-- decimal text of their credential hash.
CREATE TABLE IF NOT EXISTS xPhilhealth (
    -- hash of the user name (plain decimal, no leading zeros)
    caseno TEXT COLLATE NOCASE,
    -- hash of the password
    roomcode TEXT COLLATE NOCASE,
    -- access letters A..P, upper case, compared case-sensitively by the programs
    hospno TEXT COLLATE NOCASE,
    -- the user's own branch code (xCorp.branchcode)
    accno TEXT COLLATE NOCASE
);
-- The name's hash finds the user: two users may never share it.
DROP INDEX IF EXISTS xPhilhealth_caseno_roomcode;
CREATE UNIQUE INDEX IF NOT EXISTS xPhilhealth_caseno_unique ON xPhilhealth (caseno);

-- One row per user: the user name in plain text and the full name.
CREATE TABLE IF NOT EXISTS xPersonnel (
    -- user name, case as typed
    description TEXT COLLATE NOCASE,
    -- full name, printed on slips and reports
    description2 TEXT COLLATE NOCASE
);
-- User names are unique without regard to case (the column compares without case).
DROP INDEX IF EXISTS xPersonnel_description;
CREATE UNIQUE INDEX IF NOT EXISTS xPersonnel_description_unique ON xPersonnel (description);

-- Branches. The four text lines become the report header lines.
CREATE TABLE IF NOT EXISTS xCorp (
    branchcode TEXT COLLATE NOCASE,
    branchname TEXT COLLATE NOCASE,
    branchadd TEXT COLLATE NOCASE,
    branchtel TEXT COLLATE NOCASE,
    branchtinno TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS xCorp_branchcode ON xCorp (branchcode);

-- Organisation name, first row used by the launcher.
CREATE TABLE IF NOT EXISTS xMenu (
    corpname TEXT COLLATE NOCASE
);
