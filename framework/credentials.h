#pragma once
// User names and passwords. The user table keeps HashCredential(user name) as the lookup key
// and an Argon2id string of the password; every program logs in through CheckLogin.

#include "platform/result.h"

#include <QString>

namespace tarn {

// Rolling hash over the Windows-1252 codes of the text: h = (code + h * M) mod N.
// 1-based position of the letter in the access letters, 0 when absent or empty.
// Case-sensitive: a lower-case "d" does not grant the cashier right.
inline int GetAccess(const QString& letters, const QString& letter)
{
    return letter.isEmpty() ? 0 : int(letters.indexOf(letter, 0, Qt::CaseSensitive)) + 1;
}
inline int GetAccess(const QString& letters, QChar letter)
{
    return int(letters.indexOf(letter, 0, Qt::CaseSensitive)) + 1;
}

qint32 HashCredential(const QString& text);
QString HashCredentialText(const QString& text);  // decimal text, as stored

enum class HashStrength { Interactive, Fast };
// Fast is for tests and the benchmark's throw-away users only.
void SetPasswordHashStrength(HashStrength s);
// libsodium crypto_pwhash_str (Argon2id); fails when libsodium cannot start or finds no memory
// for the hash.
Result<QString> HashPassword(const QString& password);
bool VerifyPassword(const QString& stored, const QString& password);
// The form a password is stored and checked in where its field cleans it (CleanText: outer
// blanks gone, runs of blanks one, apostrophe as backtick). The control module passes every
// password through it on both sides, so one typed with edge blanks works whether or not its
// field was cleaned before.
QString NormalisePassword(const QString& password);
// A temporary password for a new or reset user: random letters and digits that are easy to
// read out (no 0/O, 1/l/I), length characters. Fails when libsodium cannot start.
Result<QString> RandomPassword(int length = 10);

struct LoginResult {
    enum Status { Ok, Unknown, DbFailure };
    Status status = Unknown;
    QString letters;   // hospno: access letters
    QString branch;    // accno: the user's branch code
    QString problem;   // DbFailure: the file and why it could not be read
};

// Finds the user by the hash of the name and verifies the password against the stored
// Argon2id string. DbFailure when the system database cannot be read.
LoginResult CheckLogin(const QString& systemDb, const QString& userName, const QString& password);

// Full name of a user (xPersonnel); empty when unknown. Throws on a database failure.
QString UserFullName(const QString& systemDb, const QString& userName);

// Writes a new user (user table row and personnel row) in one transaction. Throws
// db::DbError, also when the password cannot be hashed (for the set-up tools and the tests).
void CreateUser(const QString& systemDb, const QString& userName, const QString& fullName,
                const QString& password, const QString& letters, const QString& branch);

}  // namespace tarn
