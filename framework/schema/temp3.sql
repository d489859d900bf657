-- Local scratch database temp3: the sale basket, the slip print tables and
-- the cash collection report. The basket is one table per workstation,
-- shared by the cashier's sale screen and the package maker.

-- Sale basket, one row per line. Number columns an insert leaves out hold 0.
CREATE TABLE IF NOT EXISTS items (
    -- L, R or O + six digits
    code TEXT COLLATE NOCASE,
    -- inactive package components end in " (InActive)"
    description TEXT COLLATE NOCASE,
    -- the library type
    genericdesc TEXT COLLATE NOCASE,
    -- fractional quantities occur on other charges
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
    -- the clinic order the line was copied from, 0 for others (the basket file's column)
    orderid INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS items_code ON items (code);

-- Slip header, one row: the document header with the card and check columns
-- reused for client data. Same columns as officialreceipt, in its order.
CREATE TABLE IF NOT EXISTS ordummy (
    -- OR or AR + 7 digits
    orno TEXT COLLATE NOCASE,
    -- the document's date and time as stored, ISO 'YYYY-MM-DD HH:MM:SS'
    ordate TEXT COLLATE NOCASE,
    -- the client's display name
    payor TEXT COLLATE NOCASE,
    explanation TEXT COLLATE NOCASE,
    -- full name of the cashier who prints
    encoder TEXT COLLATE NOCASE,
    -- here: the client's age text
    creditno TEXT COLLATE NOCASE,
    -- here: the requesting doctor or company
    creditcard TEXT COLLATE NOCASE,
    -- here: the client's sex
    checkno TEXT COLLATE NOCASE,
    -- the receipt's check date as stored, empty on invoices
    checkdate TEXT COLLATE NOCASE,
    -- here: the client's birthdate as text 'mmmm d, yyyy'
    checkbank TEXT COLLATE NOCASE
);

-- Slip lines: the document's item ledger rows as they stand (same columns,
-- same order), then adjusted for printing.
CREATE TABLE IF NOT EXISTS ordetails (
    ref TEXT COLLATE NOCASE,
    -- here with its prefix: OR or AR + 7 digits
    refno TEXT COLLATE NOCASE,
    -- ISO, as in the item ledger
    dates TEXT COLLATE NOCASE,
    -- with its letter L, R or O
    itemcode TEXT COLLATE NOCASE,
    itemdesc TEXT COLLATE NOCASE,
    qty REAL DEFAULT 0,
    units TEXT COLLATE NOCASE,
    price REAL DEFAULT 0,
    discount REAL DEFAULT 0,
    amount REAL DEFAULT 0,
    -- ISO 'YYYY-MM-DD'
    expirydate TEXT COLLATE NOCASE,
    -- here: the examination's sequence number, or empty
    remarks TEXT COLLATE NOCASE,
    posted INTEGER DEFAULT 0,
    cancelled INTEGER DEFAULT 0,
    -- here: the examination's file number, or empty
    encoder TEXT COLLATE NOCASE,
    -- 'hh:mm:ss AM/PM'
    times TEXT COLLATE NOCASE,
    overdisc REAL DEFAULT 0,
    transno INTEGER
);
CREATE INDEX IF NOT EXISTS ordetails_refno_itemcode ON ordetails (refno, itemcode);

-- Cash collection report, one row per printed line. Equal num and orders
-- print in insertion order (rowid).
CREATE TABLE IF NOT EXISTS dcpr (
    -- band: 1 total, 2 receipts, 3 accounts, 4 cash breakdown
    num INTEGER,
    -- band heading, first row of the band only
    head1 TEXT COLLATE NOCASE,
    -- line caption
    head2 TEXT COLLATE NOCASE,
    amount REAL DEFAULT 0,
    -- order inside the band, not unique
    orders INTEGER
);

-- Scratch sums per account for the cash collection report.
CREATE TABLE IF NOT EXISTS dcprtemp (
    fscode TEXT COLLATE NOCASE,
    -- credits positive, debits negative
    amount REAL DEFAULT 0
);
