-- Transactions of the outside x ray module. Only the column the system
-- searches (before a library item is removed) is defined here.
CREATE TABLE IF NOT EXISTS xray (
    -- its last six characters are the library code
    code TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS xray_code ON xray (code);
