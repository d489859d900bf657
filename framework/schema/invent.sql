-- Inventory of the branch. Kept by the inventory module. Only the columns
-- the system reads or rewrites are defined here.

-- Stock movements. Searched by item code before an office item is removed.
CREATE TABLE IF NOT EXISTS ledger (
    -- its last six characters are the item code
    itemcode TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS ledger_itemcode ON ledger (itemcode);

-- Delivery receipts.
CREATE TABLE IF NOT EXISTS dr (
    -- supplier code, S + 6 digits
    scode TEXT COLLATE NOCASE,
    -- supplier name, rewritten when the supplier is renamed
    sdesc TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS dr_scode ON dr (scode);

-- Returns to supplier.
CREATE TABLE IF NOT EXISTS rts (
    scode TEXT COLLATE NOCASE,
    sdesc TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS rts_scode ON rts (scode);
