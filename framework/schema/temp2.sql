-- Local print database temp2: report header, print copies of the library
-- lists (whole rows of the library table plus refno and filterz) and the
-- scratch rate tables of the procedure editor.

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

-- Print copy of the laboratory procedures.
CREATE TABLE IF NOT EXISTS xLabCode (
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    typedesc TEXT COLLATE NOCASE,
    phic INTEGER DEFAULT 0,
    active INTEGER DEFAULT 0,
    fscode TEXT COLLATE NOCASE,
    -- TARN on every row
    refno TEXT COLLATE NOCASE,
    -- the list's filter caption
    filterz TEXT COLLATE NOCASE
);

-- Print copy of the radiology procedures.
CREATE TABLE IF NOT EXISTS xRadioCode (
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    typedesc TEXT COLLATE NOCASE,
    phic INTEGER DEFAULT 0,
    active INTEGER DEFAULT 0,
    fscode TEXT COLLATE NOCASE,
    -- TARN on every row
    refno TEXT COLLATE NOCASE,
    -- the list's filter caption
    filterz TEXT COLLATE NOCASE
);

-- Print copy of the other charges. The export leaves fscode empty.
CREATE TABLE IF NOT EXISTS xOtherCode (
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    typedesc TEXT COLLATE NOCASE,
    phic INTEGER DEFAULT 0,
    active INTEGER DEFAULT 0,
    fscode TEXT COLLATE NOCASE,
    -- TARN on every row
    refno TEXT COLLATE NOCASE,
    -- the list's filter caption
    filterz TEXT COLLATE NOCASE
);

-- Rates of the laboratory item being edited. Exactly the library's rate columns,
-- the rows go back to the library as they stand.
CREATE TABLE IF NOT EXISTS xLabRate (
    code TEXT COLLATE NOCASE,
    roomcode TEXT COLLATE NOCASE,
    roomdesc TEXT COLLATE NOCASE,
    rates REAL DEFAULT 0
);

-- Rates of the radiology item being edited. Exactly the library's rate columns,
-- the rows go back to the library as they stand.
CREATE TABLE IF NOT EXISTS xRadioRate (
    code TEXT COLLATE NOCASE,
    roomcode TEXT COLLATE NOCASE,
    roomdesc TEXT COLLATE NOCASE,
    rates REAL DEFAULT 0
);

-- Rates of the other charge item being edited. Exactly the library's rate columns,
-- the rows go back to the library as they stand.
CREATE TABLE IF NOT EXISTS xOtherRate (
    code TEXT COLLATE NOCASE,
    roomcode TEXT COLLATE NOCASE,
    roomdesc TEXT COLLATE NOCASE,
    rates REAL DEFAULT 0
);

-- Print copy of the suppliers.
CREATE TABLE IF NOT EXISTS xSuppliers (
    code TEXT COLLATE NOCASE,
    suppliername TEXT COLLATE NOCASE,
    address TEXT COLLATE NOCASE,
    tinno TEXT COLLATE NOCASE,
    contactno TEXT COLLATE NOCASE,
    active INTEGER DEFAULT 0,
    -- TARN on every row
    refno TEXT COLLATE NOCASE,
    -- the list's filter caption
    filterz TEXT COLLATE NOCASE
);

-- Print copy of the departments.
CREATE TABLE IF NOT EXISTS xDepartments (
    code TEXT COLLATE NOCASE,
    departments TEXT COLLATE NOCASE,
    address TEXT COLLATE NOCASE,
    active INTEGER DEFAULT 0,
    -- TARN on every row
    refno TEXT COLLATE NOCASE,
    -- the list's filter caption
    filterz TEXT COLLATE NOCASE
);

-- Print copy of the office supplies.
CREATE TABLE IF NOT EXISTS xItemCode (
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    genericdesc TEXT COLLATE NOCASE,
    units TEXT COLLATE NOCASE,
    active INTEGER DEFAULT 0,
    types TEXT COLLATE NOCASE,
    typedesc TEXT COLLATE NOCASE,
    -- TARN on every row
    refno TEXT COLLATE NOCASE,
    -- the list's filter caption
    filterz TEXT COLLATE NOCASE
);

-- Print copy of the physicians.
CREATE TABLE IF NOT EXISTS xDoctors (
    code TEXT COLLATE NOCASE,
    lastname TEXT COLLATE NOCASE,
    firstname TEXT COLLATE NOCASE,
    middlename TEXT COLLATE NOCASE,
    prefix TEXT COLLATE NOCASE,
    suffix TEXT COLLATE NOCASE,
    practice TEXT COLLATE NOCASE,
    prcno TEXT COLLATE NOCASE,
    ptrno TEXT COLLATE NOCASE,
    s2no TEXT COLLATE NOCASE,
    accredno TEXT COLLATE NOCASE,
    tinno TEXT COLLATE NOCASE,
    cellno TEXT COLLATE NOCASE,
    landline TEXT COLLATE NOCASE,
    pgrno TEXT COLLATE NOCASE,
    doctor INTEGER DEFAULT 0,
    typecode TEXT COLLATE NOCASE,
    typedesc TEXT COLLATE NOCASE,
    -- TARN on every row
    refno TEXT COLLATE NOCASE,
    -- the list's filter caption
    filterz TEXT COLLATE NOCASE
);

-- Print copy of the HMOs and companies.
CREATE TABLE IF NOT EXISTS xChargeTo (
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    code2 TEXT COLLATE NOCASE,
    description2 TEXT COLLATE NOCASE,
    hidden INTEGER DEFAULT 0,
    -- TARN on every row
    refno TEXT COLLATE NOCASE,
    -- the list's filter caption
    filterz TEXT COLLATE NOCASE
);
