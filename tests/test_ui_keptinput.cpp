// Input kept after a refused change: marked where it differs from what is stored now, the mark
// gone when the field holds the stored value again, the field's own look and tooltip put back,
// and a gone record's text offered through the boxes' seam.
#include "framework/ui/keptinput.h"
#include "framework/ui/popupform.h"
#include "test_ui_support.h"

#include <QCheckBox>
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

    // A mark's end puts back the look the screen gave the field last, however the mark went: a
    // check box drawn on the window's own paint (no back of its own, a white caption) stays so,
    // and takes the black caption of a white window chosen while it was marked; a field the
    // screen painted afresh while marked takes those colours.
    void markEndsInTheOwnLook_data()
    {
        QTest::addColumn<bool>("byHand");  // the user set it back, or the screen dropped the mark
        QTest::addColumn<bool>("recoloured");
        QTest::newRow("set back by hand") << true << false;
        QTest::newRow("every mark dropped") << false << false;
        QTest::newRow("set back by hand in new colours") << true << true;
        QTest::newRow("every mark dropped in new colours") << false << true;
    }
    void markEndsInTheOwnLook()
    {
        QFETCH(bool, byHand);
        QFETCH(bool, recoloured);
        QWidget screen;
        auto* box = new QCheckBox(QStringLiteral("Inventory System Access"), &screen);
        ui::SetColors(box, {}, Qt::white);
        auto* unmarked = new QCheckBox(QStringLiteral("Laboratory System Access"), &screen);
        ui::SetColors(unmarked, {}, Qt::white);
        auto* name = new QLineEdit(&screen);
        ui::SetColors(name, Qt::darkGreen, Qt::white);

        ui::KeepChecked(box, true, false);
        QVERIFY(ui::IsKept(box) && box->autoFillBackground());
        ui::KeepTyped(name, QStringLiteral("Juan P. Worker"), QStringLiteral("Juan Worker"));
        QColor nameBack = Qt::darkGreen, nameText = Qt::white;
        if (recoloured) {
            // The screen paints its fields in their colours again, and the marks over them.
            nameBack = Qt::darkBlue;
            nameText = Qt::yellow;
            ui::SetColors(name, nameBack, nameText);
            for (QCheckBox* b : {box, unmarked})
                ui::SetColors(b, {}, Qt::black);
            for (QWidget* w : std::initializer_list<QWidget*>{box, unmarked, name})
                ui::ShowKeptLook(w);
            QVERIFY(!ui::IsKept(unmarked));
            QCOMPARE(box->palette().color(box->backgroundRole()), ui::KeptColour());
            QCOMPARE(name->palette().color(QPalette::Base), ui::KeptColour());
        }

        if (byHand) {
            box->setChecked(false);
            name->setText(QStringLiteral("Juan Worker"));
        } else {
            ui::UnmarkKeptUnder(&screen);
        }
        QVERIFY(!ui::IsKept(box) && !ui::IsKept(name));
        QCOMPARE(box->autoFillBackground(), unmarked->autoFillBackground());
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::WindowText, QPalette::ButtonText})
            QCOMPARE(box->palette().color(role), unmarked->palette().color(role));
        QVERIFY(name->autoFillBackground());
        QCOMPARE(name->palette().color(QPalette::Base), nameBack);
        QCOMPARE(name->palette().color(QPalette::Text), nameText);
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
