-- Service packages: the components of each package of the other charges.

-- One row per component. No quantity: a procedure added twice gives two rows.
-- The copied columns are the component's library values when the package was saved.
CREATE TABLE IF NOT EXISTS packages (
    -- the package's own xOtherCode code, six digits
    packcode TEXT COLLATE NOCASE,
    -- the component's item code with its letter L, R or O
    code TEXT COLLATE NOCASE,
    description TEXT COLLATE NOCASE,
    -- 0/1
    phic INTEGER DEFAULT 0,
    typedesc TEXT COLLATE NOCASE,
    -- 0/1, an inactive component is sold locked at price 0
    active INTEGER DEFAULT 0,
    fscode TEXT COLLATE NOCASE,
    -- the component's price inside the package
    rates REAL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS packages_packcode ON packages (packcode);
CREATE INDEX IF NOT EXISTS packages_code ON packages (code);
