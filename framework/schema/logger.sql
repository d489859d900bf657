-- Log book of the clinic's other modules. Read here, never written.
-- Printing copies whole rows into the local logbook, so keep the order.
CREATE TABLE IF NOT EXISTS logbook (
    -- entry number, increasing
    logid INTEGER PRIMARY KEY AUTOINCREMENT,
    -- when the entry was made, ISO 'YYYY-MM-DD HH:MM:SS'
    Dates TEXT COLLATE NOCASE,
    -- user name
    encoder TEXT COLLATE NOCASE,
    -- begins with a key word: delete, update, change, clear, re-compute
    Action TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS logbook_Dates ON logbook (Dates);
CREATE INDEX IF NOT EXISTS logbook_encoder ON logbook (encoder);
