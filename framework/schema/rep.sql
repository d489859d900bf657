-- Local print database rep: the sales census.

-- One row per item ledger line. Columns in the order the census writes them.
CREATE TABLE IF NOT EXISTS census (
    -- company of the line: a company name, CASH, UNKNOWN, CHARGE SALES or CASH AND CHARGE
    doctors TEXT COLLATE NOCASE,
    -- X-Ray, Ultrasound, 2D Echo, ECG, Mammogram, z-Others or Laboratory
    departments TEXT COLLATE NOCASE,
    -- 'For the Period mmmm d, yyyy to mmmm d, yyyy'
    ranges TEXT COLLATE NOCASE,
    -- the line's date as text 'mm/dd/yyyy'
    dates TEXT COLLATE NOCASE,
    patients TEXT COLLATE NOCASE,
    -- referrer, agent or charge company
    physician TEXT COLLATE NOCASE,
    -- last six characters of the item code
    procedures TEXT COLLATE NOCASE,
    -- gross price of the line
    price REAL DEFAULT 0,
    -- senior citizen discount
    senior REAL DEFAULT 0,
    -- regular discount
    nonsenior REAL DEFAULT 0,
    -- net amount
    cl REAL DEFAULT 0,
    pf REAL DEFAULT 0,
    -- ref + "#" + refno, e.g. OR#0001234
    orno TEXT COLLATE NOCASE,
    -- item description
    procs TEXT COLLATE NOCASE,
    -- the order of the referral and of the company: their sort keys (reportrun.h NameOrderKey)
    physkey TEXT,
    doctkey TEXT
);
