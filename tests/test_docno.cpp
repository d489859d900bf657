// The document number's forms: each text is read by the parser of its form, gives back the
// same text, and a text that is no document number is refused with a reason.
#include "framework/docno.h"

#include <QtTest>

using namespace tarn;

// Registers DocKind as a Qt meta-type so it can serve as a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(tarn::DocKind)

namespace {

// The parser a row is read by: Stored such as "OR0000123", Shown such as "OR# 0000123", Digits of
// exactly seven digits under a given kind, and Typed of one to seven digits, which are padded on
// the left.
enum class Form { Stored, Shown, Digits, Typed };

// Sends the row's text to its form's parser; kind reaches only the Digits and Typed parsers,
// because Stored and Shown texts carry their kind in their prefix.
Result<DocNo> parse(Form form, DocKind kind, const QString& text)
{
    switch (form) {
    case Form::Stored: return DocNo::FromStored(text);
    case Form::Shown: return DocNo::FromShown(text);
    case Form::Digits: return DocNo::FromDigits(kind, text);
    case Form::Typed: return DocNo::FromTyped(kind, text);
    }
    // Reached only for a Form value outside the four enumerators, and gives a failed Result as a
    // refused text would.
    return Fail(QStringLiteral("no form"));
}

}  // namespace

// Form lives in the anonymous namespace, but Q_DECLARE_METATYPE must stand outside any namespace,
// so it is registered here.
Q_DECLARE_METATYPE(Form)

class DocNoTest : public QObject {
    Q_OBJECT
private slots:
    void forms_data();
    void forms();
};

// Builds one row per text through two helpers, so that each case stays on a single line.
void DocNoTest::forms_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<DocKind>("kind");  // the kind the digit forms are read as
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // The kind the parser must return; it can differ from kind, because a stored or shown prefix
    // decides it.
    QTest::addColumn<DocKind>("parsedKind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Not given per row: ok derives it from shown.
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("refusal");  // a part of the reason

    const auto R = DocKind::Receipt;
    const auto I = DocKind::Invoice;
    // Adds an accepted row and derives joined by removing the blank from shown, so "CH# 0012345"
    // gives "CH#0012345"; refusal stays empty.
    auto ok = [&](const char* name, Form f, DocKind k, const char* text, DocKind pk, const char* stored, const char* shown,
                  const char* digits, const char* ref) {
        QString joined = QString::fromUtf8(shown);
        joined.remove(QLatin1Char(' '));
        QTest::newRow(name) << f << k << QString::fromUtf8(text) << true << pk << QString::fromUtf8(stored)
                            << QString::fromUtf8(shown) << joined << QString::fromUtf8(digits) << QString::fromUtf8(ref)
                            << QString();
    };
    // Adds a refused row; forms() returns before fetching the value columns, so they hold empty
    // strings and a copy of kind.
    auto refused = [&](const char* name, Form f, DocKind k, const char* text, const char* why) {
        QTest::newRow(name) << f << k << QString::fromUtf8(text) << false << k << QString() << QString() << QString()
                            << QString() << QString() << QString::fromUtf8(why);
    };

    ok("stored receipt", Form::Stored, R, "OR0000123", R, "OR0000123", "OR# 0000123", "0000123", "OR");
    // The row's kind is R, yet the result is an invoice: the stored prefix AR decides the kind,
    // and it is shown as CH# with ref CH.
    ok("stored invoice", Form::Stored, R, "AR0012345", I, "AR0012345", "CH# 0012345", "0012345", "CH");
    // The prefix is accepted in lower case and comes back upper case in the stored form.
    ok("stored lower-case prefix", Form::Stored, R, "or0000007", R, "OR0000007", "OR# 0000007", "0000007", "OR");
    // Both ends of the seven-digit range, 0000000 and 9999999, are accepted.
    ok("stored zero", Form::Stored, R, "OR0000000", R, "OR0000000", "OR# 0000000", "0000000", "OR");
    ok("stored largest", Form::Stored, R, "AR9999999", I, "AR9999999", "CH# 9999999", "9999999", "CH");
    ok("shown receipt", Form::Shown, R, "OR# 0000123", R, "OR0000123", "OR# 0000123", "0000123", "OR");
    // The shown prefix CH# maps back to the stored prefix AR.
    ok("shown invoice", Form::Shown, R, "CH# 0000652", I, "AR0000652", "CH# 0000652", "0000652", "CH");
    ok("digits receipt", Form::Digits, R, "0100000", R, "OR0100000", "OR# 0100000", "0100000", "OR");
    ok("digits invoice", Form::Digits, I, "0000001", I, "AR0000001", "CH# 0000001", "0000001", "CH");
    // "652" is padded to "0000652", and the invoice kind adds the AR prefix.
    ok("typed short", Form::Typed, I, "652", I, "AR0000652", "CH# 0000652", "0000652", "CH");
    // Blanks around typed digits are trimmed before counting.
    ok("typed with blanks", Form::Typed, R, " 385 ", R, "OR0000385", "OR# 0000385", "0000385", "OR");
    ok("typed full", Form::Typed, R, "0000385", R, "OR0000385", "OR# 0000385", "0000385", "OR");

    // CH is a shown prefix only; a stored text must begin with OR or AR.
    refused("stored wrong prefix", Form::Stored, R, "CH0000123", "neither OR nor AR");
    refused("stored shown form", Form::Stored, R, "OR# 0000123", "seven digits");
    refused("stored blank inside", Form::Stored, R, "OR 000123", "only digits");
    refused("stored short", Form::Stored, R, "OR000123", "seven digits");
    refused("stored long", Form::Stored, R, "OR00001234", "seven digits");
    refused("stored prefix only", Form::Stored, R, "AR", "seven digits");
    refused("stored letters", Form::Stored, R, "OR00001A3", "only digits");
    refused("stored sign", Form::Stored, R, "OR-000123", "only digits");
    refused("stored trailing blank", Form::Stored, R, "OR000012 ", "only digits");
    // An empty text fails at the prefix check, before its length is looked at.
    refused("stored empty", Form::Stored, R, "", "neither OR nor AR");
    refused("shown stored form", Form::Shown, R, "OR0000123", "neither OR# nor CH#");
    refused("shown invoice as AR#", Form::Shown, R, "AR# 0000123", "neither OR# nor CH#");
    refused("shown short", Form::Shown, R, "CH# 123", "seven digits");
    refused("shown letters", Form::Shown, R, "OR# 00001x3", "only digits");
    refused("digits short", Form::Digits, R, "123", "seven digits");
    refused("digits long", Form::Digits, R, "00000123", "seven digits");
    refused("digits with prefix", Form::Digits, R, "OR00001", "only digits");
    refused("digits blank inside", Form::Digits, I, "000 123", "only digits");
    // A full-width digit is refused even though Unicode classes it as a digit.
    refused("digits full-width", Form::Digits, I, "000012\uFF13", "only digits");
    // Blanks only trim to nothing, which is fewer than one digit.
    refused("typed empty", Form::Typed, R, "   ", "one to seven digits");
    // Eight digits are a valid number but exceed the seven-digit limit.
    refused("typed eight digits", Form::Typed, R, "10000000", "one to seven digits");
    refused("typed sign", Form::Typed, R, "-5", "one to seven digits");
    refused("typed decimal", Form::Typed, I, "12.5", "one to seven digits");
    refused("typed prefix", Form::Typed, R, "OR12", "one to seven digits");
}

// Each row parses once; a refused text must explain itself, and an accepted one must render and
// parse back in every form.
void DocNoTest::forms()
{
    QFETCH(Form, form);
    QFETCH(DocKind, kind);
    QFETCH(QString, text);
    QFETCH(bool, valid);

    const Result<DocNo> r = parse(form, kind, text);
    QCOMPARE(r.ok(), valid);
    if (!valid) {
        QFETCH(QString, refusal);
        // The reason only needs to contain the row's phrase, and the failure message prints the
        // full error.
        QVERIFY2(r.error().contains(refusal), qPrintable(r.error()));
        // The error must also quote the refused text, for example "CH0000123" with its double
        // quotes.
        QVERIFY2(r.error().contains(QLatin1Char('"') + text + QLatin1Char('"')), qPrintable(r.error()));
        // Returning here keeps the value columns of a refused row from being fetched.
        return;
    }
    QFETCH(DocKind, parsedKind);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, joined);
    QFETCH(QString, digits);
    QFETCH(QString, ref);
    const DocNo& n = r.value();
    QCOMPARE(n.kind(), parsedKind);
    QCOMPARE(n.stored(), stored);
    QCOMPARE(n.shown(), shown);
    QCOMPARE(n.shownJoined(), joined);
    QCOMPARE(n.digits(), digits);
    QCOMPARE(n.ref(), ref);
    // The number is the digits as an integer, so "0000123" gives 123.
    QCOMPARE(n.number(), digits.toLongLong());
    // Every form reads back to the same number.
    QCOMPARE(DocNo::FromStored(n.stored()).value(), n);
    // Round trips: each rendering of n must parse to a value equal to n.
    QCOMPARE(DocNo::FromShown(n.shown()).value(), n);
    QCOMPARE(DocNo::FromDigits(n.kind(), n.digits()).value(), n);
    // The typed parser is also given the full seven digits, which must need no padding.
    QCOMPARE(DocNo::FromTyped(n.kind(), n.digits()).value(), n);
    // Building from kind and number gives the same value, so the leading zeros are only
    // formatting.
    QCOMPARE(DocNo(n.kind(), n.number()), n);
}

// Runs under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(DocNoTest)
#include "test_docno.moc"
