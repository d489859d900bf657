-- Staff chat. Written by the chat of the other modules, read here.

CREATE TABLE IF NOT EXISTS chatz (
    -- increasing message number, never reused: readers poll for autoid > last seen
    autoid INTEGER PRIMARY KEY AUTOINCREMENT,
    -- date and time of the message, ISO 'YYYY-MM-DD HH:MM:SS'
    datez TEXT COLLATE NOCASE,
    -- sender's user name
    userz TEXT COLLATE NOCASE,
    -- message text. Event rows start with a marker: U+00BA followed by JOIN, QUIT, MESS or MISS.
    -- A leading @user addresses the message to one user.
    messagez TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS chatz_datez ON chatz (datez);

-- Users currently in the chat.
CREATE TABLE IF NOT EXISTS onlinez (
    userz TEXT COLLATE NOCASE
);
CREATE INDEX IF NOT EXISTS onlinez_userz ON onlinez (userz);
