// The shared foundations: the file catalogue, the examination kinds and their numberings,
// the declared settings keys, and the result type.
#include "tests/support/testkit.h"

#include "framework/examkinds.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "framework/settingkeys.h"
#include "platform/result.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSet>
#include <QtTest>

using namespace tarn;
using exams::Exam;

// Registering Exam as a metatype lets examKinds_data use it as a column type and examKinds read it
// back with QFETCH.
Q_DECLARE_METATYPE(tarn::exams::Exam)

class CatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void catalogueIsConsistent();
    void everyServerFileIsMade();
    void scratchFilesTakeLargePages();
    void examKinds_data();
    void examKinds();
    void numberingsRoundTrip();
    void resultPathsFollowTheGlobals();
    void settingKeysKeepTheirForms();
    void resultType();
};

// Walks the catalogue once, checking per file that its id equals its position, that it has a
// schema, that its place and relative path are unique together, and that its alias is unique and
// non-empty.
void CatalogueTest::catalogueIsConsistent()
{
    QSet<QString> paths, aliases;
    int index = 0;
    for (const files::File& f : files::All()) {
        QCOMPARE(int(f.id), index++);  // Of(id) indexes the list
        QVERIFY2(!f.schema.isEmpty(), qPrintable(f.rel));
        // The key joins the place number to the relative path, so one relative path may appear
        // under two different places but not twice under one.
        QVERIFY2(!paths.contains(QString::number(int(f.place)) + f.rel), qPrintable(f.rel));
        paths.insert(QString::number(int(f.place)) + f.rel);
        // An alias names one file in a write; two files under one alias would write into
        // the wrong one.
        QVERIFY2(!aliases.contains(f.alias), qPrintable(f.alias));
        aliases.insert(f.alias);
        QVERIFY(!f.alias.isEmpty());
    }
    // These pin the relative paths of two catalogue entries, and tie the System entry to the
    // shared rel::SystemDb constant.
    QCOMPARE(files::Rel(files::Db::Book), QStringLiteral("DataServOff/BRANCH/Books/book.mdb"));
    QCOMPARE(files::Rel(files::Db::CashierLedger), QStringLiteral("DataServOff/BRANCH/Books/Cashier.mdb"));
    QCOMPARE(files::Rel(files::Db::System), rel::SystemDb);
}

void CatalogueTest::everyServerFileIsMade()
{
    test::Sandbox box;
    for (const files::File& f : files::All()) {
        const QString path = files::Path(f.id);
        // Every other place's file must exist at files::Path once the sandbox is up.
        if (f.place == files::Place::Online)
            continue;  // made only by the result program's set-up
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }
    // The three schema lists together must count as many files as the catalogue, so a file added
    // to one side alone fails here.
    QCOMPARE(int(schema::ServerFiles().size() + schema::OnlineFiles().size() + schema::DummyFiles().size()),
             int(files::All().size()));
}

// A year's report rewrites half a million scratch rows in one transaction: the scratch files
// are made, or brought once, to pages four times SQLite's own, keeping what they hold.
void CatalogueTest::scratchFilesTakeLargePages()
{
    QTemporaryDir dir;
    const QString dummy = dir.path() + QStringLiteral("/Dummy/");
    // Reads the page size SQLite reports for a file.
    auto pages = [](const QString& path) { return db::Connection::open(path, true).value(QStringLiteral("PRAGMA page_size")).toInt(); };
    schema::EnsureDummy(dummy);
    for (const schema::SchemaFile& f : schema::DummyFiles())
        QVERIFY2(pages(dummy + f.relPath) == 16384, qPrintable(f.relPath));
    // A file of the last version, on SQLite's pages, with a report's rows in it.
    const QString rep = dummy + QStringLiteral("rep.mdb");
    {
        db::Connection c = db::Connection::open(rep);
        // SQLite applies a new page size to an existing database only on the VACUUM that follows,
        // so both statements are needed to get a 4096-byte file.
        c.exec(QStringLiteral("PRAGMA page_size = 4096"));
        c.exec(QStringLiteral("VACUUM"));
        // The row lets the test prove below that changing the page size keeps the file's content.
        c.exec(QStringLiteral("INSERT INTO census (doctors, price) VALUES ('last report', 12.5)"));
    }
    QCOMPARE(pages(rep), 4096);
    schema::EnsureDummy(dummy);
    QCOMPARE(pages(rep), 16384);
    const std::vector<db::Row> rows = db::Connection::open(rep, true).rows(QStringLiteral("SELECT doctors, price FROM census"));
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].text(QStringLiteral("doctors")), QStringLiteral("last report"));
    QCOMPARE(rows[0].real(QStringLiteral("price")), 12.5);
}

// The code's first letter picks the family, any case: L is laboratory, R is radiology sorted by
// its type with spaces and case ignored, and anything else is no examination, with kinds 0 and no
// file. The two numberings differ; x-ray, for example, is copy kind 1 but posting kind 2.
void CatalogueTest::examKinds_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<Exam>("exam");
    QTest::addColumn<int>("copyKind");
    QTest::addColumn<int>("postingKind");
    QTest::addColumn<QString>("file");
    QTest::newRow("laboratory") << "L000001" << "CHEMISTRY" << Exam::Laboratory << 4 << 1 << "tarnlabres.mdb";
    QTest::newRow("lower-case letter") << "l000001" << "" << Exam::Laboratory << 4 << 1 << "tarnlabres.mdb";
    QTest::newRow("x-ray") << "R000002" << "X-RAY" << Exam::Xray << 1 << 2 << "tarnxrayres.mdb";
    QTest::newRow("ultrasound, any case") << "R000003" << " Ultrasound " << Exam::Ultrasound << 2 << 3
                                          << "tarnultres.mdb";
    QTest::newRow("2d echo") << "R000004" << "2D ECHO" << Exam::Echo << 3 << 4 << "tarn2dres.mdb";
    // CT-SCAN and ECG share one kind, both numbers and one file.
    QTest::newRow("ct-scan") << "R000005" << "CT-SCAN" << Exam::CtEcg << 5 << 5 << "tarnctres.mdb";
    QTest::newRow("ecg") << "R000006" << "ecg" << Exam::CtEcg << 5 << 5 << "tarnctres.mdb";
    QTest::newRow("mammogram") << "R000007" << "MAMMOGRAM" << Exam::Mammogram << 6 << 6 << "tarnmamres.mdb";
    // An unlisted radiology type: its record goes to the mammogram file, but no client copy.
    QTest::newRow("other radiology") << "R000008" << "MRI" << Exam::OtherRadiology << 0 << 6 << "tarnmamres.mdb";
    QTest::newRow("radiology without type") << "R000009" << "" << Exam::OtherRadiology << 0 << 6
                                            << "tarnmamres.mdb";
    QTest::newRow("other charge") << "O000010" << "X-RAY" << Exam::None << 0 << 0 << "";
    QTest::newRow("no code") << "" << "X-RAY" << Exam::None << 0 << 0 << "";
}

void CatalogueTest::examKinds()
{
    QFETCH(QString, code);
    QFETCH(QString, type);
    QFETCH(Exam, exam);
    QFETCH(int, copyKind);
    QFETCH(int, postingKind);
    QFETCH(QString, file);
    const Exam e = exams::OfLine(code, type);
    QCOMPARE(e, exam);
    QCOMPARE(exams::ClientCopyKind(e), copyKind);
    QCOMPARE(exams::PostingKind(e), postingKind);
    // ResultDb may return nothing, which is compared as an empty string.
    const auto db = exams::ResultDb(e);
    // Only the last path segment is compared; for the book file,
    // "DataServOff/BRANCH/Books/book.mdb" gives "book.mdb".
    QCOMPARE(db ? files::Rel(*db).section(QLatin1Char('/'), -1) : QString(), file);
}

void CatalogueTest::numberingsRoundTrip()
{
    // Both numberings name the same six files; a client copy and the examination record of
    // one unit always land in the same database.
    for (int k = 1; k <= 6; ++k) {
        const Exam byCopy = exams::OfClientCopyKind(k);
        QCOMPARE(exams::ClientCopyKind(byCopy), k);
        // For example, k = 1 gives Xray, whose posting kind is 2, and OfPostingKind(2) must lead
        // back to the x-ray result file.
        const Exam byPosting = exams::OfPostingKind(exams::PostingKind(byCopy));
        QCOMPARE(exams::ResultDb(byPosting), exams::ResultDb(byCopy));
    }
    // Copy kinds outside 1 to 6, and posting kind 0, map to no examination.
    QCOMPARE(exams::OfClientCopyKind(0), Exam::None);
    QCOMPARE(exams::OfClientCopyKind(7), Exam::None);
    QCOMPARE(exams::OfPostingKind(0), Exam::None);
}

void CatalogueTest::resultPathsFollowTheGlobals()
{
    test::Sandbox box;
    QVERIFY(SetDataPaths());
    const Globals& g = G();
    // ResultDbPath takes the client-copy numbering: 1 is x-ray, 4 is laboratory and 6 is
    // mammogram, and 0 or 7 give an empty path.
    QCOMPARE(ResultDbPath(1), g.XrayResDb);
    QCOMPARE(ResultDbPath(4), g.LabResDb);
    QCOMPARE(ResultDbPath(6), g.MamResDb);
    QVERIFY(ResultDbPath(0).isEmpty());
    QVERIFY(ResultDbPath(7).isEmpty());
    // The search order follows the posting numbering, 1 (laboratory) through 6 (mammogram).
    QCOMPARE(ResultDbsInSearchOrder(),
             QStringList({g.LabResDb, g.XrayResDb, g.UltResDb, g.EchoResDb, g.CtResDb, g.MamResDb}));
    QCOMPARE(g.BookDb, files::Path(files::Db::Book));
    QCOMPARE(g.Temp3Db, files::Path(files::Db::Temp3));
}

void CatalogueTest::settingKeysKeepTheirForms()
{
    test::Sandbox box;
    // With no config file, every get below must return the key's default.
    QFile::remove(settings::ConfigFilePath());
    QCOMPARE(keys::Glass.get(), true);
    QCOMPARE(keys::FormAnimation.get(), false);
    QCOMPARE(keys::VaultCashShown.get(), QStringLiteral("1"));
    QVERIFY(!QFile::exists(settings::ConfigFilePath()));  // defaults are never written back
    // Each key is written in the form it always had on disk.
    keys::Glass.set(false);
    keys::FormAnimation.set(true);
    // The two boolean keys are stored in different forms, "False" for Glass and "1" for RunForms.
    QCOMPARE(settings::GetSetting("Opacity", "Glass"), QStringLiteral("False"));
    QCOMPARE(settings::GetSetting("Options", "RunForms"), QStringLiteral("1"));
    QCOMPARE(keys::Glass.get(), false);
    QCOMPARE(keys::FormAnimation.get(), true);
    // Either form reads as the same answer.
    settings::SaveSetting("Options", "RunForms", "True");
    QCOMPARE(keys::FormAnimation.get(), true);
    settings::SaveSetting("Opacity", "Glass", "0");
    QCOMPARE(keys::Glass.get(), false);
    // A value that is neither form reads as Glass's default, true.
    settings::SaveSetting("Opacity", "Glass", "rubbish");
    QCOMPARE(keys::Glass.get(), true);
    keys::Colors.set("aMenu", QColor(0, 128, 0));
    // Colors are stored as one integer, red + green×256 + blue×65536; green 128 gives 128×256 =
    // 32768.
    QCOMPARE(settings::GetSetting("Colors", "aMenu"), QStringLiteral("32768"));
    // A color name with no stored value returns the default passed in.
    QCOMPARE(keys::Colors.get("nothing", keys::kWindowColor), QColor(0, 0, 128));
}

void CatalogueTest::resultType()
{
    // A lambda returning Result<int> may return a Fail or a plain int; odd numbers fail and even
    // ones are halved.
    const auto half = [](int n) -> Result<int> {
        if (n % 2)
            return Fail(QStringLiteral("odd"));
        return n / 2;
    };
    QVERIFY(half(4).ok());
    QCOMPARE(half(4).value(), 2);
    // A failed Result converts to false.
    QVERIFY(!half(3));
    QCOMPARE(half(3).error(), QStringLiteral("odd"));
    // valueOr returns the fallback only on failure.
    QCOMPARE(half(3).valueOr(-1), -1);
    // Both branches of the conditional must have one type, so the Fail is wrapped in Result<> to
    // match Ok().
    const auto check = [](bool good) -> Result<> { return good ? Ok() : Result<>(Fail(QStringLiteral("no"))); };
    QVERIFY(check(true).ok());
    // A successful Result<> carries an empty error.
    QVERIFY(check(true).error().isEmpty());
    QCOMPARE(check(false).error(), QStringLiteral("no"));
}

// GUILESS_MAIN runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(CatalogueTest)
#include "test_catalogue.moc"
