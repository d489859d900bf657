-- Transactions of the outside laboratory module. Only the column the system
-- searches (before a library item is removed) is defined here.
CREATE TABLE IF NOT EXISTS laboratory (
    -- its last six characters are the library code
    code TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS laboratory_code ON laboratory (code);
