-- Local scratch database pos. The cashier keeps its client chooser copy here,
-- the radiology result program its result templates.

-- Copy of the clients for the chooser, refilled from the branch.
CREATE TABLE IF NOT EXISTS patient (
    accno TEXT COLLATE NOCASE,
    lastname TEXT COLLATE NOCASE,
    firstname TEXT COLLATE NOCASE,
    middlename TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD'
    birthdate TEXT COLLATE NOCASE,
    civilstatus TEXT COLLATE NOCASE,
    sex TEXT COLLATE NOCASE,
    -- no address here: empty, or <Click Button> when the client has clinic orders
    streetno TEXT COLLATE NOCASE,
    barangay TEXT COLLATE NOCASE,
    muncity TEXT COLLATE NOCASE,
    province TEXT COLLATE NOCASE,
    zipno TEXT COLLATE NOCASE,
    cellno TEXT COLLATE NOCASE,
    landline TEXT COLLATE NOCASE,
    -- the client's row on the server (its row id), which an action on the listed client checks
    serverrow INTEGER
);
-- The copy's rowids give the list's order (the name as the list shows it, then the account
-- number), with room between them for the clients copied in later; the copy is never read in
-- its physical order.
-- The copy's search keys (FoldKey) by the patient row they belong to: the name as
-- "last, first middle" and as "last, first (middle)".
CREATE TABLE IF NOT EXISTS clientkeys (
    id INTEGER PRIMARY KEY,
    namekey TEXT COLLATE BINARY,
    namekey2 TEXT COLLATE BINARY
);
CREATE INDEX IF NOT EXISTS clientkeys_namekey ON clientkeys (namekey);
CREATE INDEX IF NOT EXISTS clientkeys_namekey2 ON clientkeys (namekey2);
-- Where the copy stands: the last row of the server's client log it applied (its seq and
-- tag; NULL: unknown, the copy is made whole again), the change stamp of the clinic orders
-- it marked, its number of rows, and the mark of the server's read its rows are as of (the
-- row-id generation and the last removed row logged, db::ReadMark; NULL: unknown, the copy is
-- made whole again).
CREATE TABLE IF NOT EXISTS clientsync (
    id INTEGER PRIMARY KEY,
    logseq INTEGER,
    logtag INTEGER,
    orders INTEGER,
    rowsheld INTEGER,
    generation INTEGER,
    removedmark INTEGER
);
CREATE INDEX IF NOT EXISTS patient_accno ON patient (accno);
-- The server's clients as they were read for a copy made whole, until it is made (the folded
-- keys as the server keeps them).
CREATE TABLE IF NOT EXISTS clientstage (
    accno TEXT COLLATE NOCASE,
    lastname TEXT COLLATE NOCASE,
    firstname TEXT COLLATE NOCASE,
    middlename TEXT COLLATE NOCASE,
    birthdate TEXT COLLATE NOCASE,
    civilstatus TEXT COLLATE NOCASE,
    sex TEXT COLLATE NOCASE,
    barangay TEXT COLLATE NOCASE,
    muncity TEXT COLLATE NOCASE,
    province TEXT COLLATE NOCASE,
    zipno TEXT COLLATE NOCASE,
    cellno TEXT COLLATE NOCASE,
    landline TEXT COLLATE NOCASE,
    lastkey,
    firstkey,
    midkey,
    serverrow INTEGER
);

-- Radiology result templates, one table per template, installation data.
-- The table is also the edit buffer of the record being worked on.
-- 5 X-ray, 6 ultrasound, 7 pedia 2D echo, 77 adult 2D echo, 9 ECG or CT scan, 10 mammogram.
CREATE TABLE IF NOT EXISTS withadd5 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd6 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd7 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd77 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd9 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd10 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);
