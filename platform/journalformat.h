#pragma once
// The fields of SQLite's rollback journal that the restore writes by hand and the clearing of
// left journals reads, each computed as SQLite computes it when it reads the journal back.

#include <QByteArray>
#include <QtGlobal>
#include <cstring>

namespace tarn::db::journal {

// Opens every journal header and closes the super-journal record.
inline constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

inline quint32 Get32(const char* at)
{
    const auto* u = reinterpret_cast<const unsigned char*>(at);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

inline void Put32(char* at, quint32 v)
{
    at[0] = char(v >> 24);
    at[1] = char(v >> 16);
    at[2] = char(v >> 8);
    at[3] = char(v);
}

// The checksum of a super-journal's name. SQLite adds the name's bytes as C `char`, signed on
// x86 and unsigned on ARM Linux, so a byte above 127 counts differently on each: added here as
// this platform's `char` too, the way the SQLite built for it reads the name back.
inline quint32 NameSum(const QByteArray& name)
{
    quint32 sum = 0;
    for (char c : name)
        sum += quint32(int(c));
    return sum;
}

// The record that ends the journal of one file of a write over several: the lock page's
// number, the super-journal's name, its length, its checksum and the magic.
inline QByteArray SuperRecord(quint32 lockPage, const QByteArray& name)
{
    QByteArray r(4, '\0');
    Put32(r.data(), lockPage);
    r += name;
    QByteArray lenSum(8, '\0');
    Put32(lenSum.data(), quint32(name.size()));
    Put32(lenSum.data() + 4, NameSum(name));
    r += lenSum;
    r += QByteArray(reinterpret_cast<const char*>(kMagic), 8);
    return r;
}

}  // namespace tarn::db::journal
