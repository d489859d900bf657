// The branch chooser: what it lists and preselects, how a branch is chosen or the chooser
// cancelled, and the placeholder when the branch table cannot be read, which no login takes
// for a branch.
#include "tests/support/testkit.h"
#include "test_ui_support.h"

#include "framework/branches.h"
#include "framework/globals.h"
#include "framework/ui/interbranch.h"
#include "platform/settings.h"

#include <QLabel>
#include <QListWidget>
#include <QtTest>

using namespace tarn;

namespace {
// Tests the chooser of branches, ui::InterBranchForm, run against a test::Sandbox branch table and
// the G() globals. The listed, selected and addBranches helpers read the list widget and fill the
// table, so each test states what the list shows and which row starts current. Choosing writes the
// code to G().ChosenBranch, or leaves it empty on cancel, and hides the form. Other tests cover
// the slide-in animation, a table that cannot be read, the control-module list style and the list
// colour kept in settings.
QStringList listed(const ui::InterBranchForm& f)
{
    QStringList out;
    for (int i = 0; i < f.list()->count(); ++i)
        out << f.list()->item(i)->text();
    return out;
}
// A list with no current item gives an empty string, so a comparison fails rather than crashing.
QString selected(const ui::InterBranchForm& f)
{
    return f.list()->currentItem() ? f.list()->currentItem()->text() : QString();
}
// The lowercase code "demo" checks that the demo entry is found whatever its case; MAIN is not
// added here yet appears in every expected list.
void addBranches(const test::Sandbox& box)
{
    box.addBranch("NORTH", "North Branch");
    box.addBranch("demo", "Demonstration");
    box.addBranch("CEBU", "Cebu Branch");
}
}  // namespace

class UiBranchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::uiInit(); }
    void demoOnlyForPowerUser_data();
    void demoOnlyForPowerUser();
    void preselectsCurrentBranch();
    void choosing_data();
    void choosing();
    void keysIgnoredWhileSliding();
    void unreadableTableGivesPlaceholder();
    void controlModuleList();
    void colourAppliesToList();
};

void UiBranchTest::demoOnlyForPowerUser_data()
{
    QTest::addColumn<QString>("demo");
    QTest::newRow("DEMO") << "DEMO";
    QTest::newRow("demo") << "demo";
    QTest::newRow("Demo") << "Demo";
}

void UiBranchTest::demoOnlyForPowerUser()
{
    QFETCH(QString, demo);
    test::Sandbox box;
    box.addBranch("NORTH", "North Branch");
    box.addBranch(demo, "Demonstration");
    box.addBranch("CEBU", "Cebu Branch");
    {
        ui::InterBranchForm f;
        QCOMPARE(listed(f), (QStringList{"CEBU", "MAIN", "NORTH"}));
    }
    G().UserRights.PowerUser = true;
    ui::InterBranchForm f;
    QCOMPARE(listed(f), (QStringList{"CEBU", demo, "MAIN", "NORTH"}));
}

void UiBranchTest::preselectsCurrentBranch()
{
    test::Sandbox box;
    addBranches(box);
    // A lowercase code still preselects "NORTH", so the match ignores case.
    G().BranchCode = QStringLiteral("north");
    {
        ui::InterBranchForm f;
        QCOMPARE(selected(f), QStringLiteral("NORTH"));
    }
    // With a code that matches no branch, the first listed row, CEBU, is current.
    G().BranchCode = QStringLiteral("NOWHERE");
    ui::InterBranchForm f;
    QCOMPARE(selected(f), QStringLiteral("CEBU"));
}

void UiBranchTest::choosing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("F2") << "F2" << "NORTH";
    QTest::newRow("Enter in the list") << "Enter" << "NORTH";
    QTest::newRow("double-click") << "double" << "NORTH";
    QTest::newRow("caption click") << "menLab" << "NORTH";
    QTest::newRow("button release") << "button" << "NORTH";
    QTest::newRow("Esc with a selection") << "Esc" << "";
    QTest::newRow("close label") << "exit" << "";
}

void UiBranchTest::choosing()
{
    QFETCH(QString, how);
    QFETCH(QString, chosen);
    test::Sandbox box;
    addBranches(box);
    G().BranchCode = QStringLiteral("NORTH");
    G().ChosenBranch.clear();
    ui::InterBranchForm f;
    f.show();
    QListWidget* list = f.list();
    // Each of the first five ways chooses the preselected NORTH; Esc and the close label cancel
    // and leave ChosenBranch empty.
    if (how == "F2")
        QTest::keyClick(&f, Qt::Key_F2);
    else if (how == "Enter") {
        // The window must be active and the list focused, or the Return key does not reach the
        // list.
        QApplication::setActiveWindow(&f);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
    } else if (how == "double")
        emit list->itemDoubleClicked(list->currentItem());
    else if (how == "menLab")
        QTest::mouseClick(f.menuLabel(), Qt::LeftButton);
    else if (how == "button")
        QTest::mouseClick(f.connectButton(), Qt::LeftButton);
    else if (how == "Esc")
        QTest::keyClick(list, Qt::Key_Escape);
    else
        QTest::mouseClick(f.exitLabel(), Qt::LeftButton);
    QVERIFY(!f.isVisible());
    QCOMPARE(G().ChosenBranch, chosen);
}

void UiBranchTest::keysIgnoredWhileSliding()
{
    test::Sandbox box;
    addBranches(box);
    // With animation on, the form is still sliding right after show, and F2 and Esc during the
    // slide are both ignored.
    G().FormAnimation = true;
    ui::InterBranchForm f;
    f.show();
    QVERIFY(f.sliding());
    QTest::keyClick(&f, Qt::Key_F2);
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(G().ChosenBranch.isEmpty());
    QVERIFY(G().SlideOpening);
    QTRY_VERIFY_WITH_TIMEOUT(!f.sliding(), 3000);
    QTest::keyClick(&f, Qt::Key_F2);
    QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 3000);
    QCOMPARE(G().ChosenBranch, QStringLiteral("CEBU"));
}

void UiBranchTest::unreadableTableGivesPlaceholder()
{
    test::Sandbox box;
    // A path inside a directory that does not exist makes the branch table unreadable.
    G().SystemDb = box.root() + QStringLiteral("nowhere/tarnholt.mdb");
    ui::InterBranchForm f;
    QCOMPARE(listed(f), QStringList{"VANTORO"});
    f.show();
    QTest::keyClick(&f, Qt::Key_F2);
    QCOMPARE(G().ChosenBranch, QStringLiteral("VANTORO"));
    // The code the chooser made up is no branch a login may accept.
    QVERIFY(!BranchExists(box.path(rel::SystemDb), G().ChosenBranch).valueOr(true));
    // The unreadable path gives an error rather than a plain false.
    QVERIFY(!BranchExists(G().SystemDb, "MAIN").ok());
}

void UiBranchTest::controlModuleList()
{
    test::Sandbox box;
    addBranches(box);
    G().BranchCode = QStringLiteral("NORTH");
    // The Control style lists demo without PowerUser and preselects CEBU although BranchCode is
    // NORTH.
    ui::InterBranchForm f(ui::BranchListStyle::Control());
    QCOMPARE(listed(f), (QStringList{"CEBU", "demo", "MAIN", "NORTH"}));
    QCOMPARE(selected(f), QStringLiteral("CEBU"));
}

void UiBranchTest::colourAppliesToList()
{
    test::Sandbox box;
    ui::InterBranchForm f;
    QCOMPARE(ui::BackColor(f.list()), ui::Bgr(0x8000));
    // The answer "128" is stored as text under Colors/InterBranch and repaints the list with a
    // white foreground.
    test::answerChooser(boxes::Request::Color, QStringLiteral("128"));
    QTest::mouseClick(f.swatch(), Qt::LeftButton);
    QCOMPARE(settings::GetSetting("Colors", "InterBranch"), QStringLiteral("128"));
    QCOMPARE(ui::BackColor(f.list()), ui::Bgr(0x80));
    QCOMPARE(ui::ForeColor(f.list()), QColor(Qt::white));
    test::galleryShot(&f, "interbranch");
}

QTEST_MAIN(UiBranchTest)
#include "test_ui_branch.moc"
