-- Local scratch database pos5: laboratory result templates, one table per
-- template (withadd20 to withadd42), installation data. The template list
-- takes every table that has a title row, so empty tables stay out of it.
-- The table is also the edit buffer of the record being worked on.

CREATE TABLE IF NOT EXISTS withadd20 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd21 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd22 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd23 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd24 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd25 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd26 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd27 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd28 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd29 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd30 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd31 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd32 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd33 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd34 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd35 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd36 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd37 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd38 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd39 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd40 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd41 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS withadd42 (
    -- row number and sort key, 0 is the title row
    nums INTEGER,
    -- caption, on row 0 the template title
    fieldz TEXT COLLATE NOCASE,
    -- value being edited
    valuez TEXT COLLATE NOCASE,
    -- format code: 0 any, 1/10/20/30/40/50 numbers, 2/22 dates, 3 locked, 4 yes/no, 5 reactive
    formatz INTEGER DEFAULT 0,
    -- normal values
    ender TEXT COLLATE NOCASE
);
