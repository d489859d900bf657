-- Payment orders that the clinic leaves for the cashier.

-- One row per ordered line. The cashier copies a client's lines into the
-- sale basket and deletes them once the sale is posted.
CREATE TABLE IF NOT EXISTS items (
    -- stable row identity, so that exactly the lines that were sold get deleted
    id INTEGER PRIMARY KEY,
    -- the client's account number
    accno TEXT COLLATE NOCASE,
    -- L, R or O + six digits
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    -- item type
    genericdesc TEXT COLLATE NOCASE,
    -- fractional quantities occur on other charges
    qty REAL DEFAULT 0,
    units TEXT COLLATE NOCASE,
    price REAL DEFAULT 0,
    -- discount of the whole line, negative for a surcharge
    discount REAL DEFAULT 0,
    -- discount of the whole order, the same on every line
    overdisc REAL DEFAULT 0,
    origprice REAL DEFAULT 0,
    -- note of the order, shown over the basket
    remarks TEXT COLLATE NOCASE
);

-- A stamp that every write to a watched table of this file draws anew (triggers of the
-- schema code): a reader that kept a copy compares it instead of the rows.
CREATE TABLE IF NOT EXISTS changestamp (
    tablename TEXT PRIMARY KEY COLLATE NOCASE,
    stamp INTEGER
);
CREATE INDEX IF NOT EXISTS items_accno ON items (accno);
