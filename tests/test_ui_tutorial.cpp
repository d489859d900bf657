// The online tutorial: the local copy and its refresh, the editor's writes (bound values,
// page file names that cannot collide), paging, the tutor message, and the window driven by
// its buttons and boxes.
#include "tests/support/testkit.h"
#include "test_ui_support.h"

#include "framework/globals.h"
#include "framework/ui/combosearch.h"
#include "framework/ui/tutorial.h"
#include "platform/os.h"

#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace tarn;
using namespace tarn::test;

namespace {

// Tests the online tutorial against a sandbox: helpers write topic and page rows into the tutorial
// database and matching JPG pictures into its Tarnholt folder, with picture() supplying a solid 40
// by 30 image for both files and clipboard pastes. TutorStore is then used directly for refresh,
// numbering, page file names, deletion and picture paths, and TutorPages is checked on its own
// with an injected existence test. The window tests set G().TutorialNo, the user and its rights
// before building each TutorForm. They then drive the form with clicks and keys, scripting the
// sandbox's answers to message and input boxes.
QImage picture(const QColor& c)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// QVERIFY inside this void helper only returns from the helper, so a failed save marks the test
// failed while the caller goes on.
void writePicture(const test::Sandbox& box, const QString& name, const QColor& c = Qt::blue)
{
    QVERIFY(picture(c).save(box.path("Tarnholt/" + name), "JPG"));
}

void addTopic(const test::Sandbox& box, const QString& name, int num)
{
    // The topic number is given by the caller rather than generated, so tests can pick numbers
    // whose order differs from their names.
    box.exec(kTutorial, "INSERT INTO topicz (namez, numz) VALUES (?, ?)", {name, num});
}

void addPage(const test::Sandbox& box, int topic, int ordz, const QString& picz, bool withFile = true)
{
    // ordz is the page's order; the picture name is stored as given, and withFile false leaves a
    // row whose picture file is absent.
    box.exec(kTutorial, "INSERT INTO contentz (picz, numz, ordz) VALUES (?, ?, ?)", {picz, topic, ordz});
    if (withFile)
        writePicture(box, picz);
}

TutorStore store(const test::Sandbox& box)
{
    // Arguments are the server database, the workstation's local copy and the server picture
    // folder; refreshKeepsLocalCopyWhenServerFails swaps only the first to simulate a server that
    // cannot be read.
    return TutorStore(box.path(kTutorial), os::DummyDir() + "tutorial.mdb", box.server() + "Tarnholt/");
}

QStringList listed(const ui::TutorForm& f)
{
    // Items come back in the combo's own order, so comparisons also check how the form sorts
    // topics.
    QStringList out;
    for (int i = 0; i < f.topicList()->count(); ++i)
        out << f.topicList()->itemText(i);
    return out;
}

// Three topics; "Receipts" (2) has two pages, "Login" (1) one.
void standardTopics(const test::Sandbox& box)
{
    // Numbers are inserted out of step with names: sorted by name the list is Charges, Login,
    // Receipts, which is numbers 3, 1, 2.
    addTopic(box, "Receipts", 2);
    addTopic(box, "Login", 1);
    addTopic(box, "Charges", 3);
    addPage(box, 1, 1, "1_1.jpg");
    addPage(box, 2, 2, "2_2.jpg");
    addPage(box, 2, 3, "2_3.jpg");
}

void becomeDeveloper()
{
    // Both the name and PowerUser are set, since editorOnlyForDeveloper shows a power user named
    // admin and a non-power user under another name both get no editor buttons.
    G().CurrentUser = QStringLiteral("Melvadev");
    G().UserRights.PowerUser = true;
}
}  // namespace

class UiTutorialTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::uiInit(); }
    void refreshKeepsLocalCopyWhenServerFails();
    void editorBindsValues();
    void numbering();
    void pageNamesNeverCollide();
    void deleteAndRemoveKeepFiles();
    void storedNamesStayInTheFolder();
    void tutorMessage_data();
    void tutorMessage();
    void paging();
    void openWithoutTopic();
    void openWithTopic();
    void captionCopiesTutorMessage();
    void editorOnlyForDeveloper();
    void editorCommands();
    void pasteWithoutPicture();
};

void UiTutorialTest::refreshKeepsLocalCopyWhenServerFails()
{
    test::Sandbox box;
    standardTopics(box);
    TutorStore s = store(box);
    // After the first refresh the local copy holds three topics and topic 2's two pages.
    QVERIFY(s.Refresh());
    QCOMPARE(s.Topics().size(), size_t(3));
    QCOMPARE(s.Pages(2).size(), size_t(2));
    // The server's file cannot be read: the workstation keeps what it had.
    TutorStore gone(box.root() + "gone/tutorial.mdb", s.localDb(), box.server() + "Tarnholt/");
    QVERIFY(!gone.Refresh());
    QCOMPARE(gone.Topics().size(), size_t(3));
    // A later refresh mirrors deletions on the server.
    box.exec(kTutorial, "DELETE FROM topicz WHERE numz = 3");
    QVERIFY(s.Refresh());
    QCOMPARE(s.Topics().size(), size_t(2));
}

void UiTutorialTest::editorBindsValues()
{
    test::Sandbox box;
    TutorStore s = store(box);
    // The quotes and statement-like text survive the round trip only if the name is passed as a
    // bound value; the row count of one at the end shows no second statement ran.
    const QString name = QStringLiteral("O'Brien's \"guide\"'); DELETE FROM topicz; --");
    const int n = s.AddTopic(name).value();
    QCOMPARE(box.value(kTutorial, "SELECT namez FROM topicz WHERE numz = ?", {n}).toString(), name);
    QVERIFY(s.RenameTopic(n, QStringLiteral("Cashier's tips")).ok());
    QCOMPARE(box.value(kTutorial, "SELECT namez FROM topicz WHERE numz = ?", {n}).toString(), QStringLiteral("Cashier's tips"));
    QCOMPARE(box.value(kTutorial, "SELECT COUNT(*) FROM topicz").toInt(), 1);
}

void UiTutorialTest::numbering()
{
    test::Sandbox box;
    TutorStore s = store(box);
    // GetNumz(1) gives the next topic number and GetNumz(2) the next page order; on empty tables
    // both start at 1.
    QCOMPARE(s.GetNumz(1).value(), 1);
    QCOMPARE(s.GetNumz(2).value(), 1);
    addTopic(box, "A", 7);
    addPage(box, 7, 40, "7_40.jpg");
    // With topic 7 the highest, the next topic is 8; with order 40 the highest, a paste into topic
    // 8 gets order 41, giving 8_41.jpg, and the next order is 42.
    QCOMPARE(s.GetNumz(1).value(), 8);
    QCOMPARE(s.AddTopic("B").value(), 8);
    // Page orders are unique across all topics.
    QCOMPARE(s.PastePage(8, picture(Qt::red)).value(), QStringLiteral("8_41.jpg"));
    QCOMPARE(s.GetNumz(2).value(), 42);
}

void UiTutorialTest::pageNamesNeverCollide()
{
    test::Sandbox box;
    // Topic 12's third page, named the old way (topic and order run together), and pages up
    // to order 22 elsewhere.
    addTopic(box, "Twelve", 12);
    addTopic(box, "One", 1);
    addPage(box, 12, 3, "123.jpg");
    // The old file's bytes are kept so the test can show the paste did not overwrite them.
    const QByteArray before = [&] {
        QFile f(box.path("Tarnholt/123.jpg"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Order 22 belongs to topic 5, so the highest order overall is 22 and the paste below gets 23.
    box.exec(kTutorial, "INSERT INTO contentz (picz, numz, ordz) VALUES ('x.jpg', 5, 22)");
    TutorStore s = store(box);
    // Topic 1 now gets page order 23: its file must not be topic 12's "123.jpg".
    const QString made = s.PastePage(1, picture(Qt::green)).value();
    QCOMPARE(made, QStringLiteral("1_23.jpg"));
    QVERIFY(QFile::exists(box.path("Tarnholt/1_23.jpg")));
    // Only the JPG is left behind; no BMP copy remains beside it.
    QVERIFY(!QFile::exists(box.path("Tarnholt/1_23.bmp")));
    QFile f(box.path("Tarnholt/123.jpg"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // The two stems of the old collision are different now.
    QVERIFY(TutorStore::PageStem(1, 23) != TutorStore::PageStem(12, 3));
    QCOMPARE(box.value(kTutorial, "SELECT picz FROM contentz WHERE numz = 1 AND ordz = 23").toString(), made);
}

void UiTutorialTest::deleteAndRemoveKeepFiles()
{
    test::Sandbox box;
    standardTopics(box);
    TutorStore s = store(box);
    // RemovePage takes the topic number then the page order; the row goes but the picture file
    // stays on disk.
    QVERIFY(s.RemovePage(2, 2).ok());
    QCOMPARE(box.value(kTutorial, "SELECT COUNT(*) FROM contentz WHERE numz = 2").toInt(), 1);
    QVERIFY(QFile::exists(box.path("Tarnholt/2_2.jpg")));
    // Deleting the topic removes its remaining page rows too, while topic 1's page and the 2_3.jpg
    // file are kept.
    QVERIFY(s.DeleteTopic(2).ok());
    QCOMPARE(box.value(kTutorial, "SELECT COUNT(*) FROM topicz WHERE numz = 2").toInt(), 0);
    QCOMPARE(box.value(kTutorial, "SELECT COUNT(*) FROM contentz WHERE numz = 2").toInt(), 0);
    QCOMPARE(box.value(kTutorial, "SELECT COUNT(*) FROM contentz").toInt(), 1);  // topic 1 keeps its page
    QVERIFY(QFile::exists(box.path("Tarnholt/2_3.jpg")));
}

void UiTutorialTest::storedNamesStayInTheFolder()
{
    test::Sandbox box;
    TutorStore s = store(box);
    // A name climbing out of the folder or an absolute path yields an empty path, a backslash
    // parent is reported as missing, and a plain name resolves under the server's Tarnholt folder.
    QVERIFY(s.PicturePath("../Tarnholt/tarnholt.mdb").isEmpty());
    QVERIFY(s.PicturePath("/etc/passwd").isEmpty());
    QVERIFY(!s.PictureExists("..\\x.jpg"));
    QCOMPARE(s.PicturePath("3_17.jpg"), box.server() + "Tarnholt/3_17.jpg");
}

void UiTutorialTest::tutorMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("topic");
    // TutorMessage and TutorMessageTopic must round-trip; any text not in the exact bracketed form
    // with a numeric topic parses to -1.
    QTest::newRow("made here") << TutorMessage(12) << 12;
    QTest::newRow("exact form") << "<Click this Message to View Online Tutorial No. 7>" << 7;
    QTest::newRow("not numeric") << "<Click this Message to View Online Tutorial No. x7>" << -1;
    QTest::newRow("no closing mark") << "<Click this Message to View Online Tutorial No. 7" << -1;
    QTest::newRow("other text") << "see tutorial 7" << -1;
}

void UiTutorialTest::tutorMessage()
{
    QFETCH(QString, text);
    QFETCH(int, topic);
    QCOMPARE(TutorMessageTopic(text), topic);
    // Checks the fixed prefix every message starts with, independent of the topic number.
    QCOMPARE(TutorMessage(3).left(48), QStringLiteral("<Click this Message to View Online Tutorial No. "));
}

void UiTutorialTest::paging()
{
    // Names starting with "missing" count as absent, so paging runs without any files.
    auto exists = [](const QString& p) { return !p.startsWith(QLatin1String("missing")); };
    TutorPages p;
    p.load({{"a.jpg", 1}}, exists);
    QVERIFY(p.hasPicture());
    QCOMPARE(p.caption(), QStringLiteral("Page 1"));
    QVERIFY(!p.nextVisible());

    p.load({{"a.jpg", 1}, {"missing.jpg", 2}, {"c.jpg", 3}, {"d.jpg", 4}}, exists);
    // Captions number only the pages shown: c.jpg is the second page though it has order 3.
    QCOMPARE(p.pageCount(), 3);  // the page that lost its picture is not counted
    QVERIFY(p.nextVisible());
    QVERIFY(p.step(1));
    QCOMPARE(p.current().picz, QStringLiteral("c.jpg"));
    QCOMPARE(p.caption(), QStringLiteral("Page 2"));
    QVERIFY(p.previousVisible());
    QVERIFY(p.step(1));
    QCOMPARE(p.caption(), QStringLiteral("Page 3 (Last Page)"));
    QVERIFY(!p.nextVisible());
    // step returns false when there is no page in that direction and stays where it is.
    QVERIFY(!p.step(1));  // beyond the last: nothing
    QVERIFY(p.step(-1));
    QVERIFY(p.step(-1));
    QCOMPARE(p.caption(), QStringLiteral("Page 1"));
    QVERIFY(!p.previousVisible());

    p.load({{"missing.jpg", 1}, {"b.jpg", 2}}, exists);
    // A missing first page leaves no picture even though the next page's file exists.
    QVERIFY(!p.hasPicture());  // a first page without its picture shows none
    p.load({}, exists);
    QVERIFY(!p.hasPicture());
}

void UiTutorialTest::openWithoutTopic()
{
    test::Sandbox box;
    standardTopics(box);
    // -1 means the form opens with no topic chosen.
    G().TutorialNo = -1;
    ui::TutorForm f;
    f.show();
    QCOMPARE(listed(f), (QStringList{"Charges", "Login", "Receipts"}));  // by name, whatever the number
    QCOMPARE(f.selectedTopic(), -1);
    QVERIFY(f.topicList()->currentText().isEmpty());
    QVERIFY(!f.pagePicture()->isVisible());
    test::galleryShot(&f, "tutorial-empty");
    // Escape closes the dialog, leaving it hidden.
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
}

void UiTutorialTest::openWithTopic()
{
    test::Sandbox box;
    standardTopics(box);
    {
        // A stale topic number opens with no page picture rather than failing.
        G().TutorialNo = 9;  // a topic that no longer exists
        ui::TutorForm f;
        f.show();
        QVERIFY(!f.pagePicture()->isVisible());
        f.reject();
    }
    G().TutorialNo = 2;
    ui::TutorForm f;
    f.show();
    QCOMPARE(f.topicList()->currentText(), QStringLiteral("Receipts"));
    QVERIFY(f.pagePicture()->isVisible());
    QCOMPARE(f.pageCaption()->text(), QStringLiteral("Page 1"));
    // The caption label carries the selected topic's number; with no topic it is shown without it.
    QCOMPARE(f.captionLabel()->text(), QStringLiteral("&Search FAQs Here...  (No. 2)"));
    // pageButton(1) moves to the next page and pageButton(0) to the previous; each shows only when
    // a page lies that way.
    QVERIFY(f.pageButton(1)->isVisible());
    QVERIFY(!f.pageButton(0)->isVisible());
    QTest::mouseClick(f.pageButton(1), Qt::LeftButton);
    QCOMPARE(f.pageCaption()->text(), QStringLiteral("Page 2 (Last Page)"));
    QVERIFY(!f.pageButton(1)->isVisible());
    QVERIFY(f.pageButton(0)->isVisible());
    test::galleryShot(&f, "tutorial-page");
    // Typing a topic and Enter shows it.
    QApplication::setActiveWindow(&f);
    f.topicList()->setFocus();
    QTest::keyClicks(f.topicList(), "lo");
    QTest::keyClick(f.topicList(), Qt::Key_Return);
    QCOMPARE(f.selectedTopic(), 1);
    QCOMPARE(f.pageCaption()->text(), QStringLiteral("Page 1"));
    QVERIFY(!f.pageButton(1)->isVisible());  // one page: no next button
    f.reject();
}

void UiTutorialTest::captionCopiesTutorMessage()
{
    test::Sandbox box;
    standardTopics(box);
    G().TutorialNo = -1;
    ui::TutorForm f;
    f.show();
    // The clipboard is seeded so a copy, or its absence, can be seen.
    QApplication::clipboard()->setText("before");
    QTest::mouseClick(f.captionLabel(), Qt::LeftButton);  // no topic: nothing happens
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(box.boxesSeen.empty());
    // selectTopic takes a topic number, not a list row; 3 is Charges.
    f.selectTopic(3);
    QTest::mouseClick(f.captionLabel(), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("<Click this Message to View Online Tutorial No. 3>"));
    QCOMPARE(box.lastBoxText(), QStringLiteral("Tutor Message copied into clipboard."));
    f.reject();
}

void UiTutorialTest::editorOnlyForDeveloper()
{
    test::Sandbox box;
    standardTopics(box);
    G().TutorialNo = -1;
    G().CurrentUser = QStringLiteral("admin");
    G().UserRights.PowerUser = true;
    {
        ui::TutorForm f;
        f.show();
        f.selectTopic(1);
        QVERIFY(!f.editorButton(0)->isVisible());
        f.reject();
    }
    G().CurrentUser = QStringLiteral("melvaX");
    G().UserRights.PowerUser = false;
    {
        ui::TutorForm f;
        f.show();
        f.selectTopic(1);
        QVERIFY(!f.editorButton(0)->isVisible());
        f.reject();
    }
    becomeDeveloper();
    ui::TutorForm f;
    f.show();
    QVERIFY(!f.editorButton(0)->isVisible());  // nothing selected yet
    f.selectTopic(1);
    // Buttons 0 to 4 are add, rename, delete, paste and remove page, as editorCommands drives
    // them.
    for (int i = 0; i < 5; ++i)
        QVERIFY(f.editorButton(i)->isVisible());
    f.reject();
}

void UiTutorialTest::editorCommands()
{
    test::Sandbox box;
    standardTopics(box);
    becomeDeveloper();
    G().TutorialNo = -1;
    ui::TutorForm f;
    f.show();
    f.selectTopic(1);

    // Add: the typed name goes in as typed.
    box.answerInput("Doctor's orders");
    f.editorButton(0)->click();
    QCOMPARE(box.boxesSeen.back().text, QStringLiteral("Add New Topic:"));
    QCOMPARE(box.boxesSeen.back().input, QStringLiteral("<New Topic>"));
    // The new topic takes the highest number plus one: 3 becomes 4.
    QCOMPARE(f.selectedTopic(), 4);
    QCOMPARE(f.topicList()->currentText(), QStringLiteral("Doctor's orders"));
    // Add cancelled: nothing.
    box.answerInputCancel();
    f.editorButton(0)->click();
    QCOMPARE(box.value(kTutorial, "SELECT COUNT(*) FROM topicz").toInt(), 4);

    // Rename.
    box.answerInput("Orders");
    f.editorButton(1)->click();
    QCOMPARE(box.boxesSeen.back().input, QStringLiteral("Doctor's orders"));
    QCOMPARE(f.topicList()->currentText(), QStringLiteral("Orders"));
    QCOMPARE(f.selectedTopic(), 4);

    // Paste a page from the clipboard.
    QApplication::clipboard()->setImage(picture(Qt::yellow));
    // answer(1) scripts Yes; the highest page order is 3, so the pasted page is order 4, named
    // 4_4.jpg.
    box.answer(1);  // Yes
    f.editorButton(3)->click();
    QCOMPARE(box.boxesSeen.back().text, QStringLiteral("Do you want to Paste Clipboard Picture to Topic?"));
    QCOMPARE(box.value(kTutorial, "SELECT picz FROM contentz WHERE numz = 4").toString(), QStringLiteral("4_4.jpg"));
    QVERIFY(f.pagePicture()->isVisible());
    QCOMPARE(f.pageCaption()->text(), QStringLiteral("Page 1"));

    // Remove the page shown; its file stays.
    box.answer(1);
    f.editorButton(4)->click();
    QCOMPARE(box.value(kTutorial, "SELECT COUNT(*) FROM contentz WHERE numz = 4").toInt(), 0);
    QVERIFY(QFile::exists(box.path("Tarnholt/4_4.jpg")));
    QVERIFY(!f.pagePicture()->isVisible());

    // Delete answered No: nothing; Yes: the topic goes.
    f.selectTopic(2);
    // With no scripted answer the sandbox replies No, so the topic stays.
    f.editorButton(2)->click();  // the sandbox answers No
    QCOMPARE(box.boxesSeen.back().text, QStringLiteral("Do you really want to Delete...\n\nReceipts?"));
    QCOMPARE(box.value(kTutorial, "SELECT COUNT(*) FROM topicz WHERE numz = 2").toInt(), 1);
    box.answer(1);
    f.editorButton(2)->click();
    QCOMPARE(box.value(kTutorial, "SELECT COUNT(*) FROM topicz WHERE numz = 2").toInt(), 0);
    QCOMPARE(listed(f), (QStringList{"Charges", "Login", "Orders"}));
    // After deleting the shown topic nothing is selected and the caption loses its number.
    QCOMPARE(f.captionLabel()->text(), QStringLiteral("&Search FAQs Here..."));
    QVERIFY(!f.pagePicture()->isVisible());
    f.reject();
}

void UiTutorialTest::pasteWithoutPicture()
{
    test::Sandbox box;
    standardTopics(box);
    becomeDeveloper();
    G().TutorialNo = -1;
    ui::TutorForm f;
    f.show();
    f.selectTopic(3);
    // With only text on the clipboard, the paste reports that no image was found and writes no
    // row.
    QApplication::clipboard()->setText("just text");
    box.answer(1);
    f.editorButton(3)->click();
    QCOMPARE(box.lastBoxText(), QStringLiteral("There's no detected image coming from the Clipboard.\nTry to copy into "
                                               "the Clipboard again your desired picture."));
    QCOMPARE(box.value(kTutorial, "SELECT COUNT(*) FROM contentz WHERE numz = 3").toInt(), 0);
    f.reject();
}

QTEST_MAIN(UiTutorialTest)
#include "test_ui_tutorial.moc"
