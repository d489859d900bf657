-- Transactions of the outside miscellaneous charges module. Only the column the system
-- searches (before a library item is removed) is defined here.
CREATE TABLE IF NOT EXISTS miscellaneous (
    -- its last six characters are the library code
    code TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS miscellaneous_code ON miscellaneous (code);
