-- Local scratch database pos3: the result program's client list.

-- Copy of the current result database's clients, made again only when they changed. The
-- rows are written in the list's order by name, so rowid - 1 is a row's place in that order;
-- pos1 and pos2 are its places by account and by file number, given when the list is first
-- shown in that order after the copy was made (NULL until then); srcid is the server's rowid,
-- which settles the order of equal names and accounts. namekey and acckey are the
-- shown name and the account folded for the type-ahead, namerank and accrank the row's places
-- in the order of those keys. The keys have no declared type: they compare as stored, letter
-- by letter (a text column added to an older file would take the NOCASE of the others).
CREATE TABLE IF NOT EXISTS xName (
    lastname TEXT COLLATE NOCASE,
    firstname TEXT COLLATE NOCASE,
    middlename TEXT COLLATE NOCASE,
    accno TEXT COLLATE NOCASE,
    fileno INTEGER,
    pos1 INTEGER,
    pos2 INTEGER,
    namekey,
    acckey,
    namerank INTEGER,
    accrank INTEGER,
    srcid INTEGER
);
CREATE INDEX IF NOT EXISTS xName_fileno ON xName (fileno);
CREATE INDEX IF NOT EXISTS xName_accno ON xName (accno);
CREATE INDEX IF NOT EXISTS xName_pos1 ON xName (pos1);
CREATE INDEX IF NOT EXISTS xName_pos2 ON xName (pos2);
CREATE INDEX IF NOT EXISTS xName_namekey ON xName (namekey, namerank);
CREATE INDEX IF NOT EXISTS xName_acckey ON xName (acckey, accrank);

-- For every run of rows in the order of a key (keyed 0 the name, 1 the account), the lowest
-- place among them in each of the three orders: the first row of a long run of keys is read
-- from these rather than from each of its rows.
CREATE TABLE IF NOT EXISTS xNameBlock (
    keyed INTEGER,
    block INTEGER,
    first0 INTEGER,
    first1 INTEGER,
    first2 INTEGER,
    PRIMARY KEY (keyed, block)
) WITHOUT ROWID;

-- What the copy was made from: the result database and the change stamp (or a digest) of its
-- clients.
CREATE TABLE IF NOT EXISTS xNameCopy (
    source TEXT
);
