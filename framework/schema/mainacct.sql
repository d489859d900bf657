-- Chart of accounts and subsidiary ids of the branch.

-- Accounts. The administrator's grid binds these columns by position, so keep the order.
CREATE TABLE IF NOT EXISTS fscodes (
    -- four-digit account code, e.g. 1101 cash
    code TEXT COLLATE NOCASE,
    -- account title
    description TEXT COLLATE NOCASE,
    -- 0/1 balance-sheet account
    realaccount INTEGER DEFAULT 0,
    -- ASSETS, LIABILITIES, EQUITY, INCOME or EXPENSES
    group1 TEXT COLLATE NOCASE,
    -- CURRENT ASSETS, FIXED ASSETS, OTHER ASSETS, SALES, COST OF SALES, REVENUE or free text
    group2 TEXT COLLATE NOCASE,
    -- free third level. The cashier finds the receivable account by RECEIVABLES here.
    group3 TEXT COLLATE NOCASE,
    -- order inside the group
    sortorder INTEGER,
    -- 0/1 nature flag of the group
    nature INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS fscodes_code ON fscodes (code);
CREATE INDEX IF NOT EXISTS fscodes_description ON fscodes (description);

-- Subsidiary ids carried by ledger lines beside the account.
CREATE TABLE IF NOT EXISTS idcodes (
    -- client account number (T/H + 6 digits), or S (supplier), D (physician), C (HMO or company) + 6 digits
    code TEXT COLLATE NOCASE,
    -- name shown beside the id
    description TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX IF NOT EXISTS idcodes_code ON idcodes (code);
CREATE INDEX IF NOT EXISTS idcodes_description ON idcodes (description);
