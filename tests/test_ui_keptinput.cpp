// Input kept after a refused change: marked where it differs from what is stored now, the mark
// gone when the field holds the stored value again, the field's own look and tooltip put back,
// and a gone record's text offered through the boxes' seam.
#include "framework/ui/keptinput.h"
#include "test_ui_support.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace tarn;

class KeptInputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::uiInit(); }

    void markedWhereItDiffers()
    {
        QWidget screen;
        auto* name = new QLineEdit(&screen);
        name->setToolTip(QStringLiteral("Last name"));
        const QColor own = name->palette().color(QPalette::Base);

        ui::KeepTyped(name, QStringLiteral("SANTOS-REYES, ANA MARIA"), QStringLiteral("SANTOS, ANA"));
        QCOMPARE(name->text(), QStringLiteral("SANTOS-REYES, ANA MARIA"));
        QCOMPARE(name->cursorPosition(), 0);  // opens at the start of a long value
        QVERIFY(ui::IsKept(name));
        QCOMPARE(name->palette().color(QPalette::Base), ui::KeptColour());
        QVERIFY(name->toolTip().contains(QStringLiteral("SANTOS, ANA")));

        // Typed back to what is stored: nothing differs, so no mark, and the own look returns.
        name->setText(QStringLiteral("SANTOS, ANA"));
        QVERIFY(!ui::IsKept(name));
        QCOMPARE(name->palette().color(QPalette::Base), own);
        QCOMPARE(name->toolTip(), QStringLiteral("Last name"));
        name->setText(QStringLiteral("SANTOS, ANNA"));
        QVERIFY(ui::IsKept(name));

        // A second refusal compares with the newer stored value.
        ui::KeepTyped(name, QStringLiteral("SANTOS, ANNA"), QStringLiteral("SANTOS, ANNA"));
        QVERIFY(!ui::IsKept(name));

        // Typed the same as stored: kept, never marked.
        auto* notes = new QPlainTextEdit(&screen);
        ui::KeepTyped(notes, QStringLiteral("NORMAL"), QStringLiteral("NORMAL"));
        QVERIFY(!ui::IsKept(notes));
        ui::KeepTyped(notes, QStringLiteral("NORMAL CHEST"), QStringLiteral("NORMAL"));
        QVERIFY(ui::IsKept(notes));
        QCOMPARE(notes->viewport()->palette().color(QPalette::Base), ui::KeptColour());

        // Saved: every mark under the screen goes, and edits no longer mark.
        ui::UnmarkKeptUnder(&screen);
        QVERIFY(!ui::IsKept(name) && !ui::IsKept(notes));
        notes->setPlainText(QStringLiteral("OTHER"));
        QVERIFY(!ui::IsKept(notes));
    }

    void goneRecordsTextOffered()
    {
        boxes::Request asked;
        boxes::SetScript([&](const boxes::Request& r) {
            asked = r;
            return boxes::Reply{};
        });
        ui::OfferKeptText(QStringLiteral("Sorry, the record is no longer there."),
                          QStringLiteral("IMPRESSION:\nNormal liver."));
        boxes::ClearScript();
        QVERIFY(asked.text.startsWith(QStringLiteral("Sorry, the record is no longer there.")));
        QCOMPARE(asked.input, QStringLiteral("IMPRESSION:\nNormal liver."));
    }
};

QTEST_MAIN(KeptInputTest)
#include "test_ui_keptinput.moc"
