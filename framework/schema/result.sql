-- Result database of one department (laboratory, X-ray, ultrasound, 2D echo,
-- ECG/CT scan, mammogram). The six files share this shape.
-- The cashier's posting creates the client copies and the examination
-- records. The result program reads them and stores the results.

-- The department's copy of a client, one row per client.
CREATE TABLE IF NOT EXISTS xControls (
    -- file number of the client in this database: highest + 1 on creation
    fileno INTEGER,
    -- the client's account number (Patient.accno)
    accno TEXT COLLATE NOCASE,
    lastname TEXT COLLATE NOCASE,
    firstname TEXT COLLATE NOCASE,
    middlename TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD'
    birthdate TEXT COLLATE NOCASE,
    civilstatus TEXT COLLATE NOCASE,
    sex TEXT COLLATE NOCASE,
    streetno TEXT COLLATE NOCASE,
    barangay TEXT COLLATE NOCASE,
    muncity TEXT COLLATE NOCASE,
    province TEXT COLLATE NOCASE,
    zipno TEXT COLLATE NOCASE,
    cellno TEXT COLLATE NOCASE,
    landline TEXT COLLATE NOCASE,
    -- user who last wrote the row
    encoder TEXT COLLATE NOCASE,
    -- age text as of the last copy ("34", "5 M", "12 D") or whole years typed in the result program
    age TEXT COLLATE NOCASE
);
-- A stamp that every write to a watched table of this file draws anew (triggers of the
-- schema code): a reader that kept a copy compares it instead of the rows.
CREATE TABLE IF NOT EXISTS changestamp (
    tablename TEXT PRIMARY KEY COLLATE NOCASE,
    stamp INTEGER
);
-- The clients written, in the order written (triggers of the schema code), by file number:
-- what the result program's copy of them applies to catch up.
CREATE TABLE IF NOT EXISTS xcontrolslog (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    fileno INTEGER,
    tag INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS xControls_fileno ON xControls (fileno);
CREATE UNIQUE INDEX IF NOT EXISTS xControls_accno ON xControls (accno);
CREATE INDEX IF NOT EXISTS xControls_lastname_firstname_middlename ON xControls (lastname, firstname, middlename);

-- One row per examination unit sold. The rows of one sale for this
-- department share years and seqno and form one examination record.
-- A diagnosis of exactly the degree sign marks a row as excluded.
-- The local print copy has these columns first, in this order.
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
    -- kept for the result program, empty at creation
    hospno TEXT COLLATE NOCASE,
    address TEXT COLLATE NOCASE,
    xxx INTEGER
);
CREATE INDEX IF NOT EXISTS xRecords_years_seqno ON xRecords (years, seqno);
-- The next sequence number is the highest of the whole database plus one.
CREATE INDEX IF NOT EXISTS xRecords_seqno ON xRecords (seqno);
CREATE INDEX IF NOT EXISTS xRecords_years_fileno_seqno ON xRecords (years, fileno, seqno);
CREATE INDEX IF NOT EXISTS xRecords_caseno ON xRecords (caseno);
CREATE INDEX IF NOT EXISTS xRecords_orno ON xRecords (orno);
CREATE INDEX IF NOT EXISTS xRecords_csno ON xRecords (csno);
CREATE INDEX IF NOT EXISTS xRecords_medlabcode ON xRecords (medlabcode);
-- The referrers and agents the payment panel offers: one seek per name, not a walk over
-- every examination.
CREATE INDEX IF NOT EXISTS xRecords_diagnosis ON xRecords (diagnosis) WHERE diagnosis <> '';

-- Structured result values, one row per template row of a record.
CREATE TABLE IF NOT EXISTS xDetails (
    fileno INTEGER,
    seqno INTEGER,
    -- template row number 0..100
    nums INTEGER,
    -- caption. Laboratory captions start with the template number less 20,
    -- the pedia 2D echo captions with an asterisk.
    fieldz TEXT COLLATE NOCASE,
    -- value, optionally followed by 25 blanks, the degree sign and the normal values
    valuez TEXT COLLATE NOCASE,
    years INTEGER
);
CREATE INDEX IF NOT EXISTS xDetails_years_fileno_seqno ON xDetails (years, fileno, seqno);
CREATE INDEX IF NOT EXISTS xDetails_years_seqno ON xDetails (years, seqno);

-- Narrative result templates of the department.
CREATE TABLE IF NOT EXISTS yTemplate (
    -- template key, apostrophes stored as backticks
    controlno TEXT COLLATE NOCASE,
    -- template text, long
    result TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS yTemplate_controlno ON yTemplate (controlno);
