-- Local scratch database pos3: the result program's client list.

-- Copy of the current result database's clients, refilled on demand.
CREATE TABLE IF NOT EXISTS xName (
    lastname TEXT COLLATE NOCASE,
    firstname TEXT COLLATE NOCASE,
    middlename TEXT COLLATE NOCASE,
    accno TEXT COLLATE NOCASE,
    fileno INTEGER
);
CREATE INDEX IF NOT EXISTS xName_fileno ON xName (fileno);
CREATE INDEX IF NOT EXISTS xName_accno ON xName (accno);
