-- Accounting book of the branch: document headers and the journal.
-- The cashier posts receipts and charge invoices. The accounting modules
-- write the other vouchers into the same file.

-- Official receipts. The column order is shared with the slip print copy.
CREATE TABLE IF NOT EXISTS officialreceipt (
    -- OR + 7 digits
    orno TEXT COLLATE NOCASE,
    -- sale date and posting time, ISO 'YYYY-MM-DD HH:MM:SS'
    ordate TEXT COLLATE NOCASE,
    -- customer name, " - " and the 7-character account number at the end
    payor TEXT COLLATE NOCASE,
    -- CASH PAYMENT, CREDIT CARD PAYMENT or CHECK PAYMENT, with "CANCELLED - " in front once cancelled
    explanation TEXT COLLATE NOCASE,
    encoder TEXT COLLATE NOCASE,
    -- card number (card payments)
    creditno TEXT COLLATE NOCASE,
    -- card type, " - ", card name (card payments)
    creditcard TEXT COLLATE NOCASE,
    -- check number (check payments)
    checkno TEXT COLLATE NOCASE,
    -- check date (or card swipe date) as text: 'mmmm d, yyyy' when posted,
    -- 'mm/dd/yyyy' after an edit. Parse it before comparing.
    checkdate TEXT COLLATE NOCASE,
    checkbank TEXT COLLATE NOCASE,
    -- search key, written by the schema's triggers only: payor folded (case of every letter,
    -- composed accents)
    payorkey TEXT
);
CREATE UNIQUE INDEX IF NOT EXISTS officialreceipt_orno ON officialreceipt (orno);
CREATE INDEX IF NOT EXISTS officialreceipt_ordate ON officialreceipt (ordate);
-- The receipt search's order, walked when a text is common.
CREATE INDEX IF NOT EXISTS officialreceipt_payorkey ON officialreceipt (payorkey, orno);
-- The same order over the keys that hold a letter outside ASCII (an enye, an accent) only: a
-- text that holds one is walked over these few, not over every receipt up to its first match.
CREATE INDEX IF NOT EXISTS officialreceipt_payorkey_nonascii ON officialreceipt (payorkey, orno)
    WHERE length(CAST(payorkey AS BLOB)) > length(payorkey);
-- The next receipt number is drawn from the numeric value of the last seven characters.
CREATE INDEX IF NOT EXISTS officialreceipt_number ON officialreceipt (CAST(substr(orno, -7) AS INTEGER));
-- A client's receipts, highest number first (the payor ends with the account number).
CREATE INDEX IF NOT EXISTS officialreceipt_client ON officialreceipt (substr(payor, -7), orno);

-- Charge invoices, of the cashier and of the outside laboratory, radiology
-- and pharmacy modules.
CREATE TABLE IF NOT EXISTS arvoucher (
    -- AR + 7 digits
    arno TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD HH:MM:SS'
    ardate TEXT COLLATE NOCASE,
    -- WALK-IN on the cashier's invoices, the clinic case number on others
    caseno TEXT COLLATE NOCASE,
    -- 0000001 on the cashier's invoices
    source TEXT COLLATE NOCASE,
    -- "CLINICAL CHARGES of " (or LABORATORY, RADIOLOGY, PHARMACY) + name + " - " + account number
    explanation TEXT COLLATE NOCASE,
    encoder TEXT COLLATE NOCASE,
    -- search key, written by the schema's triggers only: explanation folded
    explkey TEXT
);
CREATE UNIQUE INDEX IF NOT EXISTS arvoucher_arno ON arvoucher (arno);
CREATE INDEX IF NOT EXISTS arvoucher_ardate ON arvoucher (ardate);
CREATE INDEX IF NOT EXISTS arvoucher_caseno ON arvoucher (caseno);
CREATE INDEX IF NOT EXISTS arvoucher_explkey ON arvoucher (explkey, arno);
CREATE INDEX IF NOT EXISTS arvoucher_explkey_nonascii ON arvoucher (explkey, arno)
    WHERE length(CAST(explkey AS BLOB)) > length(explkey);
-- The next invoice number is drawn from the numeric value of the last seven characters.
CREATE INDEX IF NOT EXISTS arvoucher_number ON arvoucher (CAST(substr(arno, -7) AS INTEGER));
-- The cashier's own invoices, all and a client's, highest number first. A query reaches a
-- partial index only when its WHERE holds this condition exactly as written here.
CREATE INDEX IF NOT EXISTS arvoucher_cashier ON arvoucher (arno)
    WHERE (substr(explanation, 1, 20) = 'CLINICAL CHARGES of ' OR substr(explanation, 1, 22) = 'LABORATORY CHARGES of ' OR substr(explanation, 1, 21) = 'RADIOLOGY CHARGES of ');
CREATE INDEX IF NOT EXISTS arvoucher_client ON arvoucher (substr(explanation, -7), arno)
    WHERE (substr(explanation, 1, 20) = 'CLINICAL CHARGES of ' OR substr(explanation, 1, 22) = 'LABORATORY CHARGES of ' OR substr(explanation, 1, 21) = 'RADIOLOGY CHARGES of ');

-- Accounting journal, one row per debit or credit line.
-- The cash ledger report copies whole rows, keep the order.
CREATE TABLE IF NOT EXISTS ledger (
    -- document number with its prefix: OR or AR + 7 digits, or the other vouchers' numbers
    refno TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD', no time
    dates TEXT COLLATE NOCASE,
    -- subsidiary id (idcodes.code), empty on receipt lines
    idcode TEXT COLLATE NOCASE,
    -- four-digit account code
    fscode TEXT COLLATE NOCASE,
    -- account title with the poster's suffix
    description TEXT COLLATE NOCASE,
    debit REAL DEFAULT 0,
    credit REAL DEFAULT 0,
    -- 0/1
    posted INTEGER DEFAULT 0,
    -- note of a later change of the charged company
    particulars TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS ledger_refno ON ledger (refno);
CREATE INDEX IF NOT EXISTS ledger_idcode ON ledger (idcode);
CREATE INDEX IF NOT EXISTS ledger_fscode_dates ON ledger (fscode, dates);
CREATE INDEX IF NOT EXISTS ledger_dates ON ledger (dates);
-- The cash ledger report: posted lines of the cash accounts, read from the index alone.
CREATE INDEX IF NOT EXISTS ledger_cash ON ledger (dates, fscode, posted, debit, credit) WHERE posted = 1 AND fscode IN ('1101', '1102', '1103', '1301');
-- Documents of the accounting modules. The cash ledger report reads their
-- numbers, dates and explanations.

-- Cash invoices.
CREATE TABLE IF NOT EXISTS cashinvoice (
    cino TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD HH:MM:SS'
    cidate TEXT COLLATE NOCASE,
    payor TEXT COLLATE NOCASE,
    encoder TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS cashinvoice_cino ON cashinvoice (cino);
CREATE INDEX IF NOT EXISTS cashinvoice_cidate ON cashinvoice (cidate);

-- Sales returns of cash invoices.
CREATE TABLE IF NOT EXISTS cminvoice (
    cmno TEXT COLLATE NOCASE,
    -- the returned cash invoice
    cino TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD HH:MM:SS'
    cmdate TEXT COLLATE NOCASE,
    encoder TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS cminvoice_cmno ON cminvoice (cmno);
CREATE INDEX IF NOT EXISTS cminvoice_cmdate ON cminvoice (cmdate);

-- Sales returns of charge invoices.
CREATE TABLE IF NOT EXISTS amvoucher (
    amno TEXT COLLATE NOCASE,
    -- the returned charge invoice
    arno TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD HH:MM:SS'
    amdate TEXT COLLATE NOCASE,
    encoder TEXT COLLATE NOCASE,
    caseno TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS amvoucher_amno ON amvoucher (amno);
CREATE INDEX IF NOT EXISTS amvoucher_amdate ON amvoucher (amdate);

-- Cash disbursement vouchers.
CREATE TABLE IF NOT EXISTS cdvoucher (
    cvno TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD HH:MM:SS'
    cvdate TEXT COLLATE NOCASE,
    explanation TEXT COLLATE NOCASE,
    encoder TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS cdvoucher_cvno ON cdvoucher (cvno);
CREATE INDEX IF NOT EXISTS cdvoucher_cvdate ON cdvoucher (cvdate);

-- Accounts payable vouchers.
CREATE TABLE IF NOT EXISTS apvoucher (
    apno TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD HH:MM:SS'
    apdate TEXT COLLATE NOCASE,
    explanation TEXT COLLATE NOCASE,
    encoder TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS apvoucher_apno ON apvoucher (apno);
CREATE INDEX IF NOT EXISTS apvoucher_apdate ON apvoucher (apdate);

-- General journal vouchers.
CREATE TABLE IF NOT EXISTS glvoucher (
    jvno TEXT COLLATE NOCASE,
    -- ISO 'YYYY-MM-DD HH:MM:SS'
    jvdate TEXT COLLATE NOCASE,
    explanation TEXT COLLATE NOCASE,
    encoder TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS glvoucher_jvno ON glvoucher (jvno);
CREATE INDEX IF NOT EXISTS glvoucher_jvdate ON glvoucher (jvdate);
