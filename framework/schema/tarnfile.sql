-- Data library of the branch: sellable procedures and their prices, rooms,
-- discounts, cards, physicians, HMOs and companies, suppliers, departments,
-- office supplies. Kept by the control module's editors, read by the cashier
-- and the result program.

-- Laboratory procedures. Sold as L + code.
CREATE TABLE IF NOT EXISTS xLabCode (
    -- six digits, never changed
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    -- type: the title of the result template that prints it
    typedesc TEXT COLLATE NOCASE,
    -- 0/1 PHIC flag
    phic INTEGER DEFAULT 0,
    -- 0/1, only active items with an account code are sold
    active INTEGER DEFAULT 0,
    -- income account (fscodes.code). Empty means the default account of the kind.
    fscode TEXT COLLATE NOCASE,
    -- search keys, written by the schema's triggers only: description and typedesc folded
    desckey TEXT,
    typekey TEXT
);
CREATE UNIQUE INDEX IF NOT EXISTS xLabCode_code ON xLabCode (code);
CREATE INDEX IF NOT EXISTS xLabCode_description ON xLabCode (description);

-- Radiology procedures. Sold as R + code.
CREATE TABLE IF NOT EXISTS xRadioCode (
    -- six digits, never changed
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    -- type: X-RAY, ULTRASOUND, 2D ECHO, CT-SCAN, ECG or MAMMOGRAM
    typedesc TEXT COLLATE NOCASE,
    -- 0/1 PHIC flag
    phic INTEGER DEFAULT 0,
    -- 0/1, only active items with an account code are sold
    active INTEGER DEFAULT 0,
    -- income account (fscodes.code). Empty means the default account of the kind.
    fscode TEXT COLLATE NOCASE,
    -- search keys, written by the schema's triggers only: description and typedesc folded
    desckey TEXT,
    typekey TEXT
);
CREATE UNIQUE INDEX IF NOT EXISTS xRadioCode_code ON xRadioCode (code);
CREATE INDEX IF NOT EXISTS xRadioCode_description ON xRadioCode (description);

-- Other charges and service packages. Sold as O + code.
CREATE TABLE IF NOT EXISTS xOtherCode (
    -- six digits, never changed
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    -- type: free text, PACKAGE marks a service package
    typedesc TEXT COLLATE NOCASE,
    -- 0/1 PHIC flag
    phic INTEGER DEFAULT 0,
    -- 0/1, only active items with an account code are sold
    active INTEGER DEFAULT 0,
    -- income account (fscodes.code). Empty means the default account of the kind.
    fscode TEXT COLLATE NOCASE,
    -- search keys, written by the schema's triggers only: description and typedesc folded
    desckey TEXT,
    typekey TEXT
);
CREATE UNIQUE INDEX IF NOT EXISTS xOtherCode_code ON xOtherCode (code);
CREATE INDEX IF NOT EXISTS xOtherCode_description ON xOtherCode (description);

-- Prices of xLabCode per room type. A missing row means no price.
CREATE TABLE IF NOT EXISTS xLabRate (
    -- xLabCode.code, six digits without letter
    code TEXT COLLATE NOCASE,
    -- xRoomType.code: 200 cash, 98 OPD
    roomcode TEXT COLLATE NOCASE,
    -- room type description when the rate was saved
    roomdesc TEXT COLLATE NOCASE,
    rates REAL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS xLabRate_code_roomcode ON xLabRate (code, roomcode);

-- Prices of xRadioCode per room type. A missing row means no price.
CREATE TABLE IF NOT EXISTS xRadioRate (
    -- xRadioCode.code, six digits without letter
    code TEXT COLLATE NOCASE,
    -- xRoomType.code: 200 cash, 98 OPD
    roomcode TEXT COLLATE NOCASE,
    -- room type description when the rate was saved
    roomdesc TEXT COLLATE NOCASE,
    rates REAL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS xRadioRate_code_roomcode ON xRadioRate (code, roomcode);

-- Prices of xOtherCode per room type. A missing row means no price.
CREATE TABLE IF NOT EXISTS xOtherRate (
    -- xOtherCode.code, six digits without letter
    code TEXT COLLATE NOCASE,
    -- xRoomType.code: 200 cash, 98 OPD
    roomcode TEXT COLLATE NOCASE,
    -- room type description when the rate was saved
    roomdesc TEXT COLLATE NOCASE,
    rates REAL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS xOtherRate_code_roomcode ON xOtherRate (code, roomcode);

-- Room types. 200 is cash, 98 OPD, 99 never offered.
CREATE TABLE IF NOT EXISTS xRoomType (
    -- numeric text
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS xRoomType_code ON xRoomType (code);

-- Discounts and surcharges of the point of sale. A description starting with
-- DISCOUNT is a discount, one starting with ADD a surcharge. The first such row
-- by code is the senior citizen discount. Codes 80 and up are for super users.
CREATE TABLE IF NOT EXISTS xDiscount (
    -- numeric text
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    -- percentage
    discount REAL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS xDiscount_code ON xDiscount (code);

-- Credit cards offered at payment.
CREATE TABLE IF NOT EXISTS xCards (
    cardtype TEXT COLLATE NOCASE,
    cardname TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS xCards_cardtype_cardname ON xCards (cardtype, cardname);

-- HMOs and companies that can be charged.
CREATE TABLE IF NOT EXISTS xChargeTo (
    -- C + 6 digits. C000000 and C000001 are reserved.
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    -- xChargeToType.code, two digits
    code2 TEXT COLLATE NOCASE,
    -- type name. The cashier offers COMPANY and INSURANCE.
    description2 TEXT COLLATE NOCASE,
    -- 0/1, hidden parties are not offered at the cashier
    hidden INTEGER DEFAULT 0
);
-- Codes are drawn and stored in one write; the unique index refuses a second copy.
DROP INDEX IF EXISTS xChargeTo_code;
CREATE UNIQUE INDEX IF NOT EXISTS xChargeTo_code_unique ON xChargeTo (code);
CREATE INDEX IF NOT EXISTS xChargeTo_description ON xChargeTo (description);

-- Types of HMOs and companies.
CREATE TABLE IF NOT EXISTS xChargeToType (
    -- two digits
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS xChargeToType_code ON xChargeToType (code);

-- Types of physicians.
CREATE TABLE IF NOT EXISTS xDoctorType (
    -- two digits
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS xDoctorType_code ON xDoctorType (code);

-- Physicians. Columns in the order the editor writes them.
CREATE TABLE IF NOT EXISTS xDoctors (
    -- D + 6 digits
    code TEXT COLLATE NOCASE,
    lastname TEXT COLLATE NOCASE,
    firstname TEXT COLLATE NOCASE,
    middlename TEXT COLLATE NOCASE,
    -- DR. by default
    prefix TEXT COLLATE NOCASE,
    suffix TEXT COLLATE NOCASE,
    practice TEXT COLLATE NOCASE,
    -- licence number, free text
    prcno TEXT COLLATE NOCASE,
    ptrno TEXT COLLATE NOCASE,
    s2no TEXT COLLATE NOCASE,
    accredno TEXT COLLATE NOCASE,
    tinno TEXT COLLATE NOCASE,
    cellno TEXT COLLATE NOCASE,
    landline TEXT COLLATE NOCASE,
    pgrno TEXT COLLATE NOCASE,
    -- 0/1, always 1 from the editor
    doctor INTEGER DEFAULT 0,
    -- xDoctorType.code
    typecode TEXT COLLATE NOCASE,
    -- xDoctorType.description
    typedesc TEXT COLLATE NOCASE
);
-- Codes are drawn and stored in one write; the unique index refuses a second copy.
DROP INDEX IF EXISTS xDoctors_code;
CREATE UNIQUE INDEX IF NOT EXISTS xDoctors_code_unique ON xDoctors (code);
CREATE INDEX IF NOT EXISTS xDoctors_lastname_firstname_middlename ON xDoctors (lastname, firstname, middlename);

-- Suppliers.
CREATE TABLE IF NOT EXISTS xSuppliers (
    -- S + 6 digits
    code TEXT COLLATE NOCASE,
    suppliername TEXT COLLATE NOCASE,
    address TEXT COLLATE NOCASE,
    tinno TEXT COLLATE NOCASE,
    contactno TEXT COLLATE NOCASE,
    -- 0/1
    active INTEGER DEFAULT 0
);
-- Codes are drawn and stored in one write; the unique index refuses a second copy.
DROP INDEX IF EXISTS xSuppliers_code;
CREATE UNIQUE INDEX IF NOT EXISTS xSuppliers_code_unique ON xSuppliers (code);
CREATE INDEX IF NOT EXISTS xSuppliers_suppliername ON xSuppliers (suppliername);

-- Departments. Codes 0000001 to 0000024 are reserved.
CREATE TABLE IF NOT EXISTS xDepartments (
    -- seven digits
    code TEXT COLLATE NOCASE,
    departments TEXT COLLATE NOCASE,
    address TEXT COLLATE NOCASE,
    -- 0/1
    active INTEGER DEFAULT 0
);
-- Codes are drawn and stored in one write; the unique index refuses a second copy.
DROP INDEX IF EXISTS xDepartments_code;
CREATE UNIQUE INDEX IF NOT EXISTS xDepartments_code_unique ON xDepartments (code);
CREATE INDEX IF NOT EXISTS xDepartments_departments ON xDepartments (departments);

-- Stock items of every type. The control module keeps type O, office supplies.
CREATE TABLE IF NOT EXISTS xItemCode (
    -- six digits, numbered over all types
    code TEXT COLLATE NOCASE,
    -- brand name
    description TEXT COLLATE NOCASE,
    genericdesc TEXT COLLATE NOCASE,
    units TEXT COLLATE NOCASE,
    -- 0/1
    active INTEGER DEFAULT 0,
    -- item type letter, O for office supplies
    types TEXT COLLATE NOCASE,
    -- type name, OFFICE SUPPLIES for O
    typedesc TEXT COLLATE NOCASE
);
-- Codes are drawn and stored in one write; the unique index refuses a second copy.
DROP INDEX IF EXISTS xItemCode_code;
CREATE UNIQUE INDEX IF NOT EXISTS xItemCode_code_unique ON xItemCode (code);
CREATE INDEX IF NOT EXISTS xItemCode_description ON xItemCode (description);
