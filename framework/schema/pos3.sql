-- Local scratch database pos3: the result program's client list.

-- Copy of the current result database's clients, made whole when there is none of that
-- database and brought up to date from the clients its log names after that. Each of the
-- list's orders is a key that ascends in it, with room between neighbours so that a client
-- written later takes its place without the others moving: the rowid by the shown name (equal
-- names in the server's order), pos1 by account (equal accounts likewise), pos2 by file number
-- (equal numbers by name), pos3 by last, first and middle name (equal names in the server's
-- order; the list opens in it), all four given when the copy is made whole. srcid is the
-- server's rowid. namekey and
-- acckey are the shown name and the account folded for the type-ahead, namerank and accrank
-- their keys in the order of those (spaced alike). The folded keys have no declared type: they
-- compare as stored, letter by letter (a text column added to an older file would take the
-- NOCASE of the others).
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
    srcid INTEGER,
    pos3 INTEGER
);
CREATE INDEX IF NOT EXISTS xName_fileno ON xName (fileno);
CREATE INDEX IF NOT EXISTS xName_accno ON xName (accno);
CREATE INDEX IF NOT EXISTS xName_pos1 ON xName (pos1);
CREATE INDEX IF NOT EXISTS xName_pos2 ON xName (pos2);
CREATE INDEX IF NOT EXISTS xName_pos3 ON xName (pos3);
CREATE INDEX IF NOT EXISTS xName_namekey ON xName (namekey, namerank);
CREATE INDEX IF NOT EXISTS xName_acckey ON xName (acckey, accrank);
CREATE INDEX IF NOT EXISTS xName_namerank ON xName (namerank);
CREATE INDEX IF NOT EXISTS xName_accrank ON xName (accrank);

-- The server's clients as they were read for a copy made whole, until it is made (their
-- values as stored: no declared types).
CREATE TABLE IF NOT EXISTS xNameStage (
    srcid,
    lastname,
    firstname,
    middlename,
    accno,
    fileno
);

-- For every block of ranks of a type-ahead key (keyed 0 the name, 1 the account; a block spans
-- 256 rows of a whole copy), the lowest key among its rows in each of the four orders: the
-- first row of a long run of keys is read from these rather than from each of its rows.
CREATE TABLE IF NOT EXISTS xNameBlock (
    keyed INTEGER,
    block INTEGER,
    first0 INTEGER,
    first1 INTEGER,
    first2 INTEGER,
    first3 INTEGER,
    PRIMARY KEY (keyed, block)
) WITHOUT ROWID;

-- The rows of each order (ord 0 by the shown name, 1 by account, 2 by file number, 3 by last,
-- first and middle name) counted by segments:
-- the rows whose key is at least bound and below the next segment's. A row's place in the
-- order is the rows of the segments before its own and those before it in its own; an order
-- not yet keyed has none.
CREATE TABLE IF NOT EXISTS xNameSeg (
    ord INTEGER,
    bound INTEGER,
    rows INTEGER,
    PRIMARY KEY (ord, bound)
) WITHOUT ROWID;

-- What the copy was made from: the result database and the change stamp (or a digest) of its
-- clients, or the last row of its clients' log applied (logseq, logtag).
CREATE TABLE IF NOT EXISTS xNameCopy (
    source TEXT,
    logseq INTEGER,
    logtag INTEGER
);
