-- Local print database temp6: the item-line listings of the cashier reports.

-- One row per item ledger line. Columns in the order the reports write them.
CREATE TABLE IF NOT EXISTS reqrep (
    -- the line's date and time as text
    dates TEXT COLLATE NOCASE,
    -- ref + refno, e.g. CH0000123
    controlno TEXT COLLATE NOCASE,
    -- group caption: CHARGE, company + ":", PAYMENTS, CASH SALES, CASH/CHARGE SALES
    caseno TEXT COLLATE NOCASE,
    -- client text, may hold a line break
    patient TEXT COLLATE NOCASE,
    -- quantity or price text of the line
    procedure TEXT COLLATE NOCASE,
    amount REAL DEFAULT 0,
    -- the range as typed, 'mmmm d, yyyy'
    date1 TEXT COLLATE NOCASE,
    date2 TEXT COLLATE NOCASE,
    -- who encoded the document and the line
    rems TEXT COLLATE NOCASE,
    qty REAL DEFAULT 0,
    -- the order of the group caption: its sort key (reportrun.h NameOrderKey)
    casekey TEXT
);
