/*
 * Turns user names into a numeric lookup key and passwords into libsodium Argon2id strings, and
 * uses both to log a user in or to add one. The decimal text of HashCredential is the key that
 * CreateUser writes and CheckLogin searches by. The password passes through NormalisePassword
 * before HashPassword on one side and before VerifyPassword on the other. HashPassword takes its
 * cost from the file-wide strength that SetPasswordHashStrength sets, and libsodium is started
 * once, by the first call that needs it.
 */
#include "credentials.h"

#include "framework/helpers.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <sodium.h>

#include <QByteArray>

namespace tarn {

namespace {
// Bounds: M < 2^8, N < 2^25 and (N - 1) * M + 255 < 2^31, so every step fits 32 bits.
constexpr qint32 kMultiplier = 61;
constexpr qint32 kModulus = 33554393;
static_assert(qint64(kModulus - 1) * kMultiplier + 255 < (qint64(1) << 31));

// Read on each HashPassword call, so a change affects only later hashes; a stored string carries
// its own limits, so VerifyPassword accepts it whatever the current setting.
HashStrength g_strength = HashStrength::Interactive;

// Windows-1252 code of a character; '?' for what the code page cannot hold.
int cp1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    static const char16_t high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                      0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        if (high[i] != 0 && high[i] == c)
            return 0x80 + i;
    // Every other character, each half of a surrogate pair included, counts as '?', so names that
    // differ only in such characters share a key.
    return '?';
}

bool sodiumReady()
{
    // A function-local static: sodium_init runs once, on the first call, and its result, a failure
    // included, is kept for every later call.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
}  // namespace

qint32 HashCredential(const QString& text)
{
    // For "AB": 'A' gives (65 + 0) % N = 65, then 'B' gives (66 + 65 * 61) % N = 4031. All terms
    // are non-negative, so h stays in 0..N-1, and empty text hashes to 0.
    qint32 h = 0;
    for (QChar ch : text)
        h = (cp1252(ch.unicode()) + h * kMultiplier) % kModulus;
    return h;
}

QString HashCredentialText(const QString& text)
{
    return QString::number(HashCredential(text));
}

void SetPasswordHashStrength(HashStrength s)
{
    g_strength = s;
}

Result<QString> HashPassword(const QString& password)
{
    if (!sodiumReady())
        return Fail(QStringLiteral("libsodium failed to start"));
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const auto ops = g_strength == HashStrength::Fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = g_strength == HashStrength::Fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), ops, mem) != 0)
        return Fail(QStringLiteral("out of memory while hashing a password"));
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& stored, const QString& password)
{
    if (!sodiumReady() || stored.isEmpty())
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), pw.size()) == 0;
}

QString NormalisePassword(const QString& password)
{
    return CleanText(password);
}

Result<QString> RandomPassword(int length)
{
    if (!sodiumReady())
        return Fail(QStringLiteral("libsodium failed to start"));
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // sizeof counts the closing NUL, hence - 1, which leaves 57 characters; randombytes_uniform
    // picks each index evenly in 0..56. A length of zero or less returns an empty string.
    const uint32_t n = sizeof(alphabet) - 1;
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(n)]);
    return out;
}

LoginResult CheckLogin(const QString& systemDb, const QString& userName, const QString& password)
{
    LoginResult r;
    // Stored passwords are hashed from their cleaned text, so every program cleans the typed
    // one the same way before comparing.
    const QString cleaned = NormalisePassword(password);
    std::vector<db::Row> rows;
    try {
        db::Connection c = db::Connection::open(systemDb, true);
        rows = c.rows(QStringLiteral("SELECT roomcode, hospno, accno FROM xPhilhealth WHERE caseno = ?"),
                      {HashCredentialText(userName)});
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.what();
        r.status = LoginResult::DbFailure;
        r.problem = db::CannotReadText(e);
        return r;
    }
    // Different names can share a hash, so every row found is tried, and the first whose stored
    // string accepts the cleaned password wins; with no such row, r comes back Unknown with empty
    // letters and branch.
    for (const db::Row& row : rows) {
        if (VerifyPassword(row.text(QStringLiteral("roomcode")), cleaned)) {
            r.status = LoginResult::Ok;
            r.letters = row.text(QStringLiteral("hospno"));
            r.branch = row.text(QStringLiteral("accno"));
            return r;
        }
    }
    return r;
}

QString UserFullName(const QString& systemDb, const QString& userName)
{
    db::Connection c = db::Connection::open(systemDb, true);
    return c.value(QStringLiteral("SELECT description2 FROM xPersonnel WHERE description = ?"), {userName}).toString();
}

void CreateUser(const QString& systemDb, const QString& userName, const QString& fullName, const QString& password,
                const QString& letters, const QString& branch)
{
    // Hashing comes before the transaction opens, so a hashing failure throws with nothing
    // written.
    const Result<QString> stored = HashPassword(NormalisePassword(password));
    if (!stored)
        throw db::DbError(stored.error(), systemDb);
    db::WriteTx tx(QStringLiteral("sys"), systemDb);
    // Only the hash of the name goes into this table; the letters are upper-cased because
    // GetAccess compares case-sensitively.
    tx.exec(QStringLiteral("INSERT INTO {sys}.xPhilhealth (caseno, roomcode, hospno, accno) VALUES (?, ?, ?, ?)"),
            {HashCredentialText(userName), stored.value(), letters.toUpper(), branch});
    tx.exec(QStringLiteral("INSERT INTO {sys}.xPersonnel (description, description2) VALUES (?, ?)"),
            {userName, fullName});
    tx.commit();
}

}  // namespace tarn
