// Prices, tendered amounts and quantities as typed: what is read, what is refused and why.
#include "cashier/core/payment.h"
#include "cashier/core/saleentry.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;

class SaleEntryTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives typed text, the expected amount in hundredths and the expected message, where
    // an empty message means accepted; for example, "150" reads as 15000 and "12." as 1200.
    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");  // -1: refused; -2: empty
        QTest::addColumn<QString>("error");
        const QString num = kNumericOnlyMessage;
        QTest::newRow("plain") << "150" << qint64(15000) << "";
        QTest::newRow("thousands and cents") << "1,000.50" << qint64(100050) << "";
        QTest::newRow("peso sign") << "P1,000" << qint64(100000) << "";
        // Surrounding blanks, a lower-case sign and a space after it are all accepted; a single
        // decimal "25.5" is scaled to 2550.
        QTest::newRow("peso sign lower, blank") << " p 25.5 " << qint64(2550) << "";
        QTest::newRow("point only cents") << ".75" << qint64(75) << "";
        QTest::newRow("trailing point") << "12." << qint64(1200) << "";
        QTest::newRow("millions") << "1,234,567.89" << qint64(123456789) << "";
        // Text that is only blanks counts as empty, not refused, so it carries no message.
        QTest::newRow("empty") << "   " << qint64(-2) << "";
        QTest::newRow("letters") << "abc" << qint64(-1) << num;
        QTest::newRow("digits and letters") << "12a" << qint64(-1) << num;
        QTest::newRow("negative") << "-5" << qint64(-1) << num;
        QTest::newRow("negative peso") << "P-5.00" << qint64(-1) << num;
        // A third decimal gets its own message rather than the numeric-only one.
        QTest::newRow("three decimals") << "1.005" << qint64(-1) << kTwoDecimalsMessage;
        // Comma groups after the first must be exactly three digits, so both a group of two and a
        // group of four are refused.
        QTest::newRow("misplaced comma") << "1,00" << qint64(-1) << num;
        QTest::newRow("comma group of four") << "1,0000" << qint64(-1) << num;
        QTest::newRow("two points") << "1.2.3" << qint64(-1) << num;
        QTest::newRow("point alone") << "." << qint64(-1) << num;
        QTest::newRow("exponent") << "1e3" << qint64(-1) << num;
        QTest::newRow("peso alone") << "P" << qint64(-1) << num;
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        QFETCH(QString, error);
        const TypedAmount a = ParseTypedAmount(text);
        // The amount is flagged empty only for the -2 rows, but no value is present for either -1
        // or -2.
        QCOMPARE(a.empty, cents == -2);
        QCOMPARE(a.error, error);
        if (cents >= 0) {
            QVERIFY(a.value);
            QCOMPARE(*a.value, cents);
        } else {
            QVERIFY(!a.value);
        }
    }

    // Parsing accepts both texts; only the range check refuses the larger one, with the
    // numeric-only message, so the accepted ceiling lies between them.
    void typedPriceRange()
    {
        QVERIFY(CheckTypedPrice(ParseTypedAmount(QStringLiteral("99,999,999.00"))).ok());
        QCOMPARE(CheckTypedPrice(ParseTypedAmount(QStringLiteral("100000000"))).error(), kNumericOnlyMessage);
    }

    // A quantity as typed, then whether it may go on a line of the item kind.
    void quantities_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const QString whole = kWholeUnitsMessage;
        const QString pos = kQtyPositiveMessage;
        // In these rows, O codes take fractional quantities, while L and R codes allow only whole
        // units; "2.00" still counts as whole.
        QTest::newRow("other charge fraction") << "O300001" << "2.5" << "";
        QTest::newRow("lab whole") << "L100001" << "3" << "";
        QTest::newRow("lab whole with zeros") << "L100001" << "2.00" << "";
        QTest::newRow("lab fraction") << "L100001" << "1.5" << whole;
        QTest::newRow("radiology fraction") << "R200001" << "0.5" << whole;
        QTest::newRow("zero") << "O300001" << "0" << pos;
        QTest::newRow("zero lab") << "L100001" << "0.00" << pos;
        QTest::newRow("negative") << "O300001" << "-1" << kNumericOnlyMessage;
        QTest::newRow("letters") << "O300001" << "two" << kNumericOnlyMessage;
        // Quantities use this literal text, not the amount's two-decimal constant.
        QTest::newRow("three decimals") << "O300001" << "1.255" << "Quantities have at most two decimals.";
        // A thousands separator is read in quantities as well, so "1,200" passes.
        QTest::newRow("thousands") << "O300001" << "1,200" << "";
    }
    void quantities()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QString, error);
        const TypedQty q = ParseTypedQty(text);
        // A parse message short-circuits, and the kind check only runs on text that parsed; a
        // missing value is checked as 0.
        const Result<> checked = q.error.isEmpty() ? CheckQuantity(code, q.value.value_or(0)) : Result<>(Fail(q.error));
        // Success maps to an empty string, so accepted rows compare against "".
        const QString got = checked ? QString() : checked.error();
        QCOMPARE(got, error);
    }

    void tender_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("net");
        QTest::addColumn<bool>("enough");
        QTest::addColumn<qint64>("change");
        QTest::addColumn<bool>("refused");
        // Net and change are in hundredths: 1,000.00 tendered against 85000 gives 100000 - 85000 =
        // 15000 change; a short tender reports zero change rather than a negative one.
        QTest::newRow("change due") << "1,000.00" << qint64(85000) << true << qint64(15000) << false;
        QTest::newRow("exact") << "850" << qint64(85000) << true << qint64(0) << false;
        QTest::newRow("short") << "800.00" << qint64(85000) << false << qint64(0) << false;
        // Empty text is not an error; it is simply not enough.
        QTest::newRow("empty is nothing tendered") << "" << qint64(100) << false << qint64(0) << false;
        QTest::newRow("letters refused") << "abc" << qint64(100) << false << qint64(0) << true;
        QTest::newRow("three decimals refused") << "900.505" << qint64(100) << false << qint64(0) << true;
    }
    void tender()
    {
        QFETCH(QString, text);
        QFETCH(qint64, net);
        QFETCH(bool, enough);
        QFETCH(qint64, change);
        QFETCH(bool, refused);
        const Tender t = TenderOf(text, net);
        QCOMPARE(!t.error.isEmpty(), refused);
        QCOMPARE(t.enough, enough);
        QCOMPARE(t.change, change);
    }

    void checkAccount_data()
    {
        QTest::addColumn<QString>("checkDate");
        QTest::addColumn<QString>("account");
        // Each row is checked against the fixed day given below: a check dated that day or earlier
        // maps to 1102, and a later one to 1103; a date that cannot exist or an empty text falls
        // back to 1102.
        QTest::newRow("same day") << "December 12, 2026" << "1102";
        QTest::newRow("earlier") << "12/01/2026" << "1102";
        QTest::newRow("next day") << "12/13/2026" << "1103";
        QTest::newRow("long form later") << "January 5, 2027" << "1103";
        QTest::newRow("not a date") << "02/30/2027" << "1102";
        QTest::newRow("empty") << "" << "1102";
    }
    void checkAccount()
    {
        QFETCH(QString, checkDate);
        QFETCH(QString, account);
        QCOMPARE(CheckPaymentAccount(QDate(2026, 12, 12), checkDate), account);
    }

    void pickListTypeAhead()
    {
        const QStringList v{QStringLiteral("AGENT X"), QStringLiteral("ALMA"), QStringLiteral("ABAD"),
                            QStringLiteral("BRAVO")};
        // Matching is by prefix in list order: an empty prefix and "a" both hit index 0, "ab"
        // skips to index 2, and no hit or an empty list gives -1.
        QCOMPARE(PickListMatch(v, QString()), 0);
        QCOMPARE(PickListMatch(v, QStringLiteral("a")), 0);
        QCOMPARE(PickListMatch(v, QStringLiteral("ab")), 2);
        QCOMPARE(PickListMatch(v, QStringLiteral("z")), -1);
        QCOMPARE(PickListMatch({}, QString()), -1);
        // Accented names under the name rule: any case, either spelling, the accent kept.
        const QStringList accented{QStringLiteral("NUNEZ"), QStringLiteral("NU\u0301N\u0303EZ"), QStringLiteral("\u00C1LVAREZ")};
        // A composed lower-case prefix matches the decomposed upper-case entry, but a plain "al"
        // does not match the accented name, so accents are compared and not stripped.
        QCOMPARE(PickListMatch(accented, QStringLiteral("n\u00FA\u00F1")), 1);
        QCOMPARE(PickListMatch(accented, QStringLiteral("nun")), 0);
        QCOMPARE(PickListMatch(accented, QStringLiteral("\u00E1l")), 2);
        QCOMPARE(PickListMatch(accented, QStringLiteral("al")), -1);
    }
};

// Runs the slots under a core application, with no widgets needed.
QTEST_GUILESS_MAIN(SaleEntryTest)
#include "test_pos_saleentry.moc"
