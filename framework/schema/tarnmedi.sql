-- Transactions of the outside medicine module. Only the column the system
-- searches (before a library item is removed) is defined here.
CREATE TABLE IF NOT EXISTS medicine (
    -- its last six characters are the library code
    code TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS medicine_code ON medicine (code);
