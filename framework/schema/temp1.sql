-- Local print database temp1: report header, the cash ledger, sales per
-- test and the log book print copy. Every report empties and refills its tables.

-- Report header row. The reports expect exactly one row: logins update
-- every row, the result program inserts one when the table is empty.
CREATE TABLE IF NOT EXISTS headers (
    -- header line 1, the branch name
    company TEXT COLLATE NOCASE,
    -- header line 2
    address TEXT COLLATE NOCASE,
    -- header line 3, telephone
    telnos TEXT COLLATE NOCASE,
    -- header line 4, tax number
    tinno TEXT COLLATE NOCASE,
    -- POSTED (cashier reports) or TARN (library lists)
    refno TEXT COLLATE NOCASE,
    -- ALL (cashier reports)
    heads TEXT COLLATE NOCASE,
    -- date range as text 'mmmm d, yyyy to mmmm d, yyyy'
    rangers TEXT COLLATE NOCASE,
    -- always 1
    xxx INTEGER
);

-- Copy of the branch's chart of accounts (whole rows), plus XXXX Beginning Balance.
CREATE TABLE IF NOT EXISTS fscodes (
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    realaccount INTEGER DEFAULT 0,
    group1 TEXT COLLATE NOCASE,
    group2 TEXT COLLATE NOCASE,
    group3 TEXT COLLATE NOCASE,
    sortorder INTEGER,
    nature INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS fscodes_code ON fscodes (code);

-- Copy of the branch's subsidiary ids (whole rows).
CREATE TABLE IF NOT EXISTS idcodes (
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS idcodes_code ON idcodes (code);

-- Cash lines of the journal (whole rows of the book's ledger) plus the
-- forwarded rows PETTY and BEGBAL. Keep the journal's columns first, in its order.
CREATE TABLE IF NOT EXISTS transacts (
    refno TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD'
    dates TEXT COLLATE NOCASE,
    idcode TEXT COLLATE NOCASE,
    -- YYYY marks petty cash lines while the report is built
    fscode TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    debit REAL DEFAULT 0,
    credit REAL DEFAULT 0,
    posted INTEGER DEFAULT 0,
    particulars TEXT COLLATE NOCASE,
    -- POSTED on every row
    refno2 TEXT COLLATE NOCASE,
    -- the document's explanation and encoder (its first row in transacts2), written with
    -- refno2 so that the report reads its rows without a lookup
    explanation TEXT COLLATE NOCASE,
    encoder TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS transacts_refno ON transacts (refno);
CREATE INDEX IF NOT EXISTS transacts_fscode ON transacts (fscode);
-- The cash ledger report's order (the forwarded rows first on their day): its rows are read
-- in it without a sort, so the first page does not wait for the last row.
CREATE INDEX IF NOT EXISTS transacts_ledger ON transacts (dates, (CASE refno WHEN 'BEGBAL' THEN 0 WHEN 'PETTY' THEN 1 ELSE 2 END));

-- Explanation of every document of the ledger's range, joined by refno.
CREATE TABLE IF NOT EXISTS transacts2 (
    refno TEXT COLLATE NOCASE,
    explanation TEXT COLLATE NOCASE,
    encoder TEXT COLLATE NOCASE,
    -- the case number of a charge invoice or its return
    checkno TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS transacts2_refno ON transacts2 (refno);

-- Sales and count per test, one row per item.
CREATE TABLE IF NOT EXISTS transacts3 (
    -- POSTED on every row
    refno TEXT COLLATE NOCASE,
    -- L, R or O + six digits, XXXXXX on the filler row
    itemcode TEXT COLLATE NOCASE,
    itemdesc TEXT COLLATE NOCASE,
    -- number of units sold
    prices INTEGER DEFAULT 0,
    discounts REAL DEFAULT 0,
    amounts REAL DEFAULT 0,
    -- the order of the description: its sort key (reportrun.h NameOrderKey)
    desckey TEXT
);
CREATE INDEX IF NOT EXISTS transacts3_itemcode ON transacts3 (itemcode);

-- Print copy of the branch's log book (whole rows, same columns).
CREATE TABLE IF NOT EXISTS logbook (
    logid INTEGER,
    -- ISO 'YYYY-MM-DD HH:MM:SS'
    Dates TEXT COLLATE NOCASE,
    encoder TEXT COLLATE NOCASE,
    Action TEXT COLLATE NOCASE
);
