-- Orders of the clinic's wards. Kept by the ordering module. Only the column
-- the system searches (before a library item is removed) is defined here.

-- Laboratory orders.
CREATE TABLE IF NOT EXISTS labs (
    -- its last six characters are the library code
    code TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS labs_code ON labs (code);

-- Radiology orders.
CREATE TABLE IF NOT EXISTS rads (
    code TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS rads_code ON rads (code);

-- Stock item orders.
CREATE TABLE IF NOT EXISTS items (
    code TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS items_code ON items (code);
