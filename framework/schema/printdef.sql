-- Report definitions of the result program. Installation data.

-- Which report file prints a laboratory template. The dynamic-mode entry is
-- the template name with a D appended.
CREATE TABLE IF NOT EXISTS resultdef (
    -- template title as shown in the template list
    resultnames TEXT COLLATE NOCASE,
    -- report file name in the Dummy folder. The picture variant is PIC + this name.
    reportnames TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS resultdef_resultnames ON resultdef (resultnames);
