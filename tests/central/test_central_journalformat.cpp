// The super-journal record the restore writes by hand, read back as SQLite's pager reads it:
// the name's checksum adds its bytes as C `char`, which is signed on x86 and unsigned on ARM
// Linux. This program is built twice, the second time with -funsigned-char, so both readings
// are tried on any machine; a name with a byte above 127 (a server path with a non-ASCII
// letter) is where they differ.
#include "platform/journalformat.h"

#include <QtTest>
#include <cstring>

using namespace tarn::db;

namespace {

quint32 get32(const QByteArray& b, qsizetype at)
{
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// The super-journal's name as the pager finds it at the end of a journal; empty when there
// is none or its checksum does not add up (the pager then rolls the file back whatever
// became of the super-journal). maxName is the longest name it reads (its VFS's longest path).
QByteArray superNameAsSqliteReadsIt(const QByteArray& journal, quint32 maxName)
{
    const qsizetype szJ = journal.size();
    if (szJ < 16)
        return {};
    const quint32 len = get32(journal, szJ - 16);
    if (len >= maxName + 1 || len > quint32(szJ - 16) || len == 0)
        return {};
    quint32 cksum = get32(journal, szJ - 12);
    if (std::memcmp(journal.constData() + szJ - 8, journal::kMagic, 8) != 0)
        return {};
    const char* zSuper = journal.constData() + szJ - 16 - len;
    for (quint32 u = 0; u < len; u++)
        cksum -= zSuper[u];
    if (cksum)
        return {};
    return QByteArray(zSuper, qsizetype(len));
}

}  // namespace

class TestJournalFormat : public QObject {
    Q_OBJECT
private slots:
    void superNameReadBack_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain path") << QByteArray("/srv/clinic/DataServOff/MAIN/book.mdb-mj0a1b2c3d");
        QTest::newRow("a letter with an accent") << QStringLiteral("/srv/Señora Clínica/DataServOff/MAIN/book.mdb-mj0a1b2c3d").toUtf8();
        QTest::newRow("other scripts") << QStringLiteral("/srv/診療所/DataServOff/MAIN/Books/book.mdb-mj7fffffff").toUtf8();
        QTest::newRow("every high byte") << [] {
            QByteArray b("/srv/");
            for (int c = 0x80; c <= 0xff; ++c)
                b += char(c);
            return b + "-mj00000000";
        }();
    }
    void superNameReadBack()
    {
        QFETCH(QByteArray, name);
        const char* reading = std::is_signed_v<char> ? "signed char" : "unsigned char";
        // A journal's pages, then the record at its end.
        const QByteArray journal = QByteArray(4096, '\x5a') + journal::SuperRecord(262145, name);
        QVERIFY2(superNameAsSqliteReadsIt(journal, 512) == name, reading);
        QCOMPARE(get32(journal, 4096), quint32(262145));
    }
};

QTEST_GUILESS_MAIN(TestJournalFormat)
#include "test_central_journalformat.moc"
