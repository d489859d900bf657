-- The cashier's sale basket, in a scratch file of its own: the control module's package
-- maker keeps its lines in temp3's table of the same shape, and the two programs run from
-- one program folder, so a shared table would let one empty the other's lines.
-- One row per basket line. Number columns an insert leaves out hold 0.
CREATE TABLE IF NOT EXISTS items (
    -- L, R or O + six digits
    code TEXT COLLATE NOCASE,
    -- inactive package components end in " (InActive)"
    description TEXT COLLATE NOCASE,
    -- the library type
    genericdesc TEXT COLLATE NOCASE,
    -- fractional quantities occur on other charges only
    qty REAL DEFAULT 0,
    -- PROC, or `LOCK` (with the backticks) for an inactive package component
    units TEXT COLLATE NOCASE,
    price REAL DEFAULT 0,
    -- discount of the whole line, negative for a surcharge
    discount REAL DEFAULT 0,
    -- discount of the whole sale, the same on every row
    overdisc REAL DEFAULT 0,
    -- copied from a clinic order, read by nothing
    origprice REAL DEFAULT 0,
    -- the clinic order (tarncharge items.id) the line was copied from, 0 for others: posting
    -- the line settles that order, removing the line leaves it for the next visit
    orderid INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS items_code ON items (code);
