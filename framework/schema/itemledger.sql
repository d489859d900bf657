-- Item ledger, one row per unit sold (or per line of an other charge).
-- Cashier.mdb holds receipt lines of every kind and charged other items,
-- labinv.mdb the charged laboratory units, radinv.mdb the charged radiology
-- units. The three share this shape, and the slip print copy takes rows of
-- all three as they stand, so keep the order.
CREATE TABLE IF NOT EXISTS ledger (
    -- OR (receipt) or CH (charge invoice)
    ref TEXT COLLATE NOCASE,
    -- the seven digits of the document number, without prefix
    refno TEXT COLLATE NOCASE,
    -- sale date, ISO. Cashier.mdb rows carry the posting time ('YYYY-MM-DD HH:MM:SS'),
    -- labinv and radinv rows the date only ('YYYY-MM-DD').
    dates TEXT COLLATE NOCASE,
    -- Cashier.mdb: L, R or O + six digits. labinv and radinv: the six digits.
    itemcode TEXT COLLATE NOCASE,
    -- labinv and radinv add " (type)"
    itemdesc TEXT COLLATE NOCASE,
    -- 1 on a unit row, else the line quantity (fractional on other charges)
    qty REAL DEFAULT 0,
    -- item type, or the basket's units on charged laboratory rows
    units TEXT COLLATE NOCASE,
    price REAL DEFAULT 0,
    -- unit row: the line discount divided by the quantity, unrounded
    discount REAL DEFAULT 0,
    amount REAL DEFAULT 0,
    -- always ISO '2000-12-31'
    expirydate TEXT COLLATE NOCASE,
    -- CASHIER INCOME, LABORATORY CHARGES, RADIOLOGY CHARGES or MISCELLANEOUS CHARGES
    remarks TEXT COLLATE NOCASE,
    -- 0/1
    posted INTEGER DEFAULT 0,
    -- 0/1
    cancelled INTEGER DEFAULT 0,
    -- user name, " - ", the client's account number (not renumbered with the client)
    encoder TEXT COLLATE NOCASE,
    -- posting time as text 'hh:mm:ss AM/PM'
    times TEXT COLLATE NOCASE,
    -- whole-sale discount, the same on every row of the document (Cashier.mdb only)
    overdisc REAL DEFAULT 0,
    -- unit number 1..qty, or 1
    transno INTEGER
);
CREATE INDEX IF NOT EXISTS ledger_ref_refno ON ledger (ref, refno);
CREATE INDEX IF NOT EXISTS ledger_refno ON ledger (refno);
CREATE INDEX IF NOT EXISTS ledger_itemcode ON ledger (itemcode);
CREATE INDEX IF NOT EXISTS ledger_dates ON ledger (dates);
