-- Online tutorial: topics and their picture pages.
-- The same shape serves the server file and each program's local copy,
-- which is refilled from the server with a plain row copy.

CREATE TABLE IF NOT EXISTS topicz (
    namez TEXT COLLATE NOCASE,
    -- topic number: highest + 1 on creation
    numz INTEGER
);
CREATE INDEX IF NOT EXISTS topicz_numz ON topicz (numz);

CREATE TABLE IF NOT EXISTS contentz (
    -- picture file name inside the Tarnholt folder, e.g. 317.jpg
    picz TEXT COLLATE NOCASE,
    -- topic number of the page
    numz INTEGER,
    -- page order: highest of the whole table + 1, so it is unique over all topics
    ordz INTEGER
);
CREATE INDEX IF NOT EXISTS contentz_numz_ordz ON contentz (numz, ordz);
CREATE INDEX IF NOT EXISTS contentz_ordz ON contentz (ordz);
