-- Clients and the clinic tables. Patient is kept by the cashier's client
-- editor, the clinic tables by the clinic module (read here, and renumbered
-- when a client's account number changes).

-- Client master. Every text is stored cleaned and upper case.
CREATE TABLE IF NOT EXISTS Patient (
    -- account number: T + 6 digits (temporary, drawn by the cashier) or H + 6 digits (clinic)
    accno TEXT COLLATE NOCASE,
    lastname TEXT COLLATE NOCASE,
    -- a single "." when the client has none
    firstname TEXT COLLATE NOCASE,
    -- a single "." when the client has none
    middlename TEXT COLLATE NOCASE,
    -- date of birth, ISO 'YYYY-MM-DD'
    birthdate TEXT COLLATE NOCASE,
    -- SINGLE, MARRIED, SEPARATED, WIDOWER, WIDOW or UNKNOWN
    civilstatus TEXT COLLATE NOCASE,
    -- MALE or FEMALE
    sex TEXT COLLATE NOCASE,
    -- street number or purok
    streetno TEXT COLLATE NOCASE,
    barangay TEXT COLLATE NOCASE,
    -- municipality or city
    muncity TEXT COLLATE NOCASE,
    province TEXT COLLATE NOCASE,
    -- zip code, or the senior citizen's number
    zipno TEXT COLLATE NOCASE,
    -- contact numbers
    cellno TEXT COLLATE NOCASE,
    -- not a telephone: the requesting doctor or company, overwritten at every sale
    landline TEXT COLLATE NOCASE,
    -- path of the ID picture, written even when no picture file exists
    picpath TEXT COLLATE NOCASE,
    -- index card number, seven digits zero-padded (0000000 when none)
    opdindex TEXT COLLATE NOCASE,
    -- user who saved the client
    encoder TEXT COLLATE NOCASE,
    -- Search keys, written by the schema's triggers only: the columns above folded (case of
    -- every letter, composed accents), and the account number reversed.
    lastkey TEXT,
    firstkey TEXT,
    midkey TEXT,
    sexkey TEXT,
    civilkey TEXT,
    citykey TEXT,
    provkey TEXT,
    brgykey TEXT,
    streetkey TEXT,
    accrev TEXT
);

-- The clients written, in the order written (triggers of the schema code): what a copy of
-- them applies to catch up.
CREATE TABLE IF NOT EXISTS clientlog (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    accno TEXT,
    tag INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS Patient_accno ON Patient (accno);
CREATE INDEX IF NOT EXISTS Patient_lastname_firstname_middlename ON Patient (lastname, firstname, middlename);
CREATE INDEX IF NOT EXISTS Patient_birthdate ON Patient (birthdate);
-- The client search: the name order, and one index per searched column that also holds the
-- name order, so the first 30 of a condition come from the index alone. The name order holds
-- every searched column too: a condition with many matches is tested while the name order is
-- walked, from the index alone rather than from each client's row.
DROP INDEX IF EXISTS Patient_namekey;
CREATE INDEX IF NOT EXISTS Patient_nameorder ON Patient (lastkey, firstkey, midkey, sexkey, civilkey, citykey, provkey,
    brgykey, streetkey, accrev, birthdate);
CREATE INDEX IF NOT EXISTS Patient_firstkey ON Patient (firstkey, lastkey, midkey);
CREATE INDEX IF NOT EXISTS Patient_midkey ON Patient (midkey, lastkey, firstkey);
CREATE INDEX IF NOT EXISTS Patient_sexkey ON Patient (sexkey, lastkey, firstkey, midkey);
CREATE INDEX IF NOT EXISTS Patient_civilkey ON Patient (civilkey, lastkey, firstkey, midkey);
CREATE INDEX IF NOT EXISTS Patient_citykey ON Patient (citykey, lastkey, firstkey, midkey);
CREATE INDEX IF NOT EXISTS Patient_provkey ON Patient (provkey, lastkey, firstkey, midkey);
CREATE INDEX IF NOT EXISTS Patient_brgykey ON Patient (brgykey, lastkey, firstkey, midkey);
CREATE INDEX IF NOT EXISTS Patient_streetkey ON Patient (streetkey, lastkey, firstkey, midkey);
CREATE INDEX IF NOT EXISTS Patient_accrev ON Patient (accrev, lastkey, firstkey, midkey);
CREATE INDEX IF NOT EXISTS Patient_birthkey ON Patient (birthdate, lastkey, firstkey, midkey);
-- The client editor's auto-completion and the requesting doctors' pick lists: the values of a
-- column as typed, each value's clients in the order recorded.
CREATE INDEX IF NOT EXISTS Patient_lastname ON Patient (lastname) WHERE lastname <> '';
CREATE INDEX IF NOT EXISTS Patient_firstname ON Patient (firstname) WHERE firstname <> '';
CREATE INDEX IF NOT EXISTS Patient_middlename ON Patient (middlename) WHERE middlename <> '';
CREATE INDEX IF NOT EXISTS Patient_barangay ON Patient (barangay) WHERE barangay <> '';
CREATE INDEX IF NOT EXISTS Patient_muncity ON Patient (muncity) WHERE muncity <> '';
CREATE INDEX IF NOT EXISTS Patient_province ON Patient (province) WHERE province <> '';
CREATE INDEX IF NOT EXISTS Patient_landline ON Patient (landline) WHERE landline <> '';

-- Clinic cases, one per admission or visit.
CREATE TABLE IF NOT EXISTS ClinicRecords (
    -- IP- or OP- followed by seven digits
    CaseNo TEXT COLLATE NOCASE,
    -- the client's account number
    AccNo TEXT COLLATE NOCASE,
    -- 0/1, a missing value counts as not discharged
    Discharged INTEGER DEFAULT 0,
    AdmitCode TEXT COLLATE NOCASE,
    AdmitDesc TEXT COLLATE NOCASE,
    PhysicianDesc TEXT COLLATE NOCASE,
    Complaint TEXT COLLATE NOCASE,
    -- initial diagnosis
    Diagnosis TEXT COLLATE NOCASE,
    Encoder TEXT COLLATE NOCASE,
    Maternity TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS ClinicRecords_AccNo ON ClinicRecords (AccNo);
CREATE INDEX IF NOT EXISTS ClinicRecords_CaseNo ON ClinicRecords (CaseNo);

-- Room stays of a case. The stay in progress has Current = 1.
CREATE TABLE IF NOT EXISTS ClinicRooms (
    CaseNo TEXT COLLATE NOCASE,
    -- room type code (xRoomType.code of the library), sets the client's prices
    RoomCode TEXT COLLATE NOCASE,
    RoomDesc TEXT COLLATE NOCASE,
    "Current" INTEGER DEFAULT 0,
    RoomNo TEXT COLLATE NOCASE,
    Bedno TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD'
    DateIn TEXT COLLATE NOCASE,
    -- time of day, 'HH:MM:SS' on a 24-hour clock
    TimeIn TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS ClinicRooms_CaseNo ON ClinicRooms (CaseNo);

CREATE TABLE IF NOT EXISTS ClinicDischarge (
    CaseNo TEXT COLLATE NOCASE,
    CaseCode TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD'
    DateDischarge TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS ClinicDischarge_CaseNo ON ClinicDischarge (CaseNo);

-- Further clinic tables that carry the client's account number. The clinic
-- module owns their other columns. Here they are only renumbered.
CREATE TABLE IF NOT EXISTS patientphic (
    accno TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS patientphic_accno ON patientphic (accno);

CREATE TABLE IF NOT EXISTS patientadd (
    accno TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS patientadd_accno ON patientadd (accno);

-- Physicians named on clinic cases. Looked up to keep a physician in use
-- from being removed.
CREATE TABLE IF NOT EXISTS clinicdoctors (
    -- D + 6 digits
    doccode TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS clinicdoctors_doccode ON clinicdoctors (doccode);

-- HMOs and companies charged on clinic cases. Same use as clinicdoctors.
CREATE TABLE IF NOT EXISTS cliniccharge (
    -- C + 6 digits
    agencycode TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS cliniccharge_agencycode ON cliniccharge (agencycode);
