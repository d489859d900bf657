-- Local print database temp7 of the result program: the record being
-- printed, its structured values and the report header. Every print empties
-- xRecords and xDetails and stages one record.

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

-- Print copy of one examination record: the result database's xRecords
-- columns as they stand (same order), then the client's print columns.
CREATE TABLE IF NOT EXISTS xRecords (
    -- xControls.fileno of the client
    fileno INTEGER,
    -- sequence number: highest + 1 per sale, shared by its units
    seqno INTEGER,
    -- year of the sale, every lookup filters on it
    years INTEGER,
    -- the document that created the row: OR or AR + 7 digits
    caseno TEXT COLLATE NOCASE,
    -- date of the sale, ISO 'YYYY-MM-DD'
    datetaken TEXT COLLATE NOCASE,
    -- posting time as text 'hh:mm:ss AM/PM'
    timetaken TEXT COLLATE NOCASE,
    -- six-digit library code
    medlabcode TEXT COLLATE NOCASE,
    -- description, laboratory units end in (Take n)
    medlabdesc TEXT COLLATE NOCASE,
    -- examiner or medical technologist
    doctor TEXT COLLATE NOCASE,
    -- designation or pathologist
    designation TEXT COLLATE NOCASE,
    chargeamount REAL DEFAULT 0,
    -- requesting doctor or company
    referredby TEXT COLLATE NOCASE,
    -- OR + 7 digits on a cash sale, else empty
    orno TEXT COLLATE NOCASE,
    -- AR + 7 digits on a charge, else empty
    csno TEXT COLLATE NOCASE,
    -- date of the receipt or invoice, ISO 'YYYY-MM-DD'
    orcsdate TEXT COLLATE NOCASE,
    oramount REAL DEFAULT 0,
    statfee REAL DEFAULT 0,
    vat REAL DEFAULT 0,
    -- 0/1, printing of the result depends on it
    paid INTEGER DEFAULT 0,
    -- referrer or agent typed at payment, or the diagnosis text
    diagnosis TEXT COLLATE NOCASE,
    -- narrative result (imaging) or remarks (laboratory), long text
    result TEXT COLLATE NOCASE,
    -- date the result was encoded, ISO 'YYYY-MM-DD'
    dates TEXT COLLATE NOCASE,
    -- here: the client's account number
    hospno TEXT COLLATE NOCASE,
    -- here: the client's address, or the two licence lines on laboratory results
    address TEXT COLLATE NOCASE,
    -- here: always 1
    xxx INTEGER,
    LastName TEXT COLLATE NOCASE,
    FirstName TEXT COLLATE NOCASE,
    MiddleName TEXT COLLATE NOCASE,
    -- age text of the record on display
    Age TEXT COLLATE NOCASE,
    Sex TEXT COLLATE NOCASE,
    -- Offline or Local, the server copy in use
    Room TEXT COLLATE NOCASE,
    -- visit text, or the civil status on an HIV certificate
    Types TEXT COLLATE NOCASE,
    -- laboratory: the titles printed under the medical technologist's and
    -- the pathologist's names (the signatory settings of the two names)
    MedtechTitle TEXT COLLATE NOCASE,
    PathologistTitle TEXT COLLATE NOCASE
);

-- Print copy of the record's structured values.
CREATE TABLE IF NOT EXISTS xDetails (
    nums INTEGER,
    fieldz TEXT COLLATE NOCASE,
    -- laboratory: the value without its normal values
    valuez TEXT COLLATE NOCASE,
    -- always 1
    XXX INTEGER,
    -- laboratory: the normal values
    ender TEXT COLLATE NOCASE
);
