-- Purchase requests. Kept by the purchasing module. Only the column the
-- system searches is defined here.
CREATE TABLE IF NOT EXISTS podetails (
    -- its last six characters are the item code
    itemcode TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS podetails_itemcode ON podetails (itemcode);
