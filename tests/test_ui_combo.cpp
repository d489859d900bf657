// The incremental search of a sorted combo box: matching, the audible error, Backspace,
// Enter, the time limit, leaving the box, and what it refuses to attach to.
#include "test_ui_support.h"

#include "framework/ui/combosearch.h"
#include "platform/clock.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

using namespace tarn;

namespace {
const QDateTime kStart(QDate(2026, 3, 14), QTime(9, 30, 0));

struct Fixture {
    QWidget window;
    ui::SortedCombo* combo;
    QLineEdit* other;
    ui::ComboClass search;
    Fixture()
    {
        clock::SetFixed(kStart);
        combo = new ui::SortedCombo(&window);
        combo->setEditable(true);
        for (const char* t : {"Xray", "marketing", "Billing", "Manila Branch", "Cash Receipts", "Mammogram"})
            combo->addSorted(QString::fromLatin1(t));
        combo->setCurrentIndex(-1);
        other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        QVERIFY(search.setClient(combo));
        search.setAutoDropdown(false);  // the drop-down is looked at in one test only
        QApplication::setActiveWindow(&window);
        combo->setFocus();
    }
    ~Fixture() { clock::ClearFixed(); }
    QString current() const { return combo->currentText(); }
    QString selected() const { return combo->lineEdit()->selectedText(); }
};
}  // namespace

class UiComboTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::uiInit(); }
    void sortedEntries();
    void typingSelectsFirstMatch();
    void noMatchBeepsAndKeepsMatch();
    void accentedEntries();
    void backspace();
    void enterAccepts();
    void pauseStartsNewSearch();
    void leavingRestoresLastMatch();
    void properties();
    void refusesWrongClients();
};

void UiComboTest::sortedEntries()
{
    Fixture f;
    QStringList items;
    for (int i = 0; i < f.combo->count(); ++i)
        items << f.combo->itemText(i);
    QCOMPARE(items, (QStringList{"Billing", "Cash Receipts", "Mammogram", "Manila Branch", "marketing", "Xray"}));
}

void UiComboTest::typingSelectsFirstMatch()
{
    Fixture f;
    f.search.setAutoDropdown(true);
    QTest::keyClicks(f.combo, QStringLiteral("ma"));
    QCOMPARE(f.current(), QStringLiteral("Mammogram"));
    QCOMPARE(f.selected(), QStringLiteral("mmogram"));
    QTest::keyClicks(f.combo, QStringLiteral("N"));
    QCOMPARE(f.current(), QStringLiteral("Manila Branch"));
    QCOMPARE(f.selected(), QStringLiteral("ila Branch"));
    QCOMPARE(f.search.searchText(), QStringLiteral("maN"));
    QVERIFY(f.combo->view()->isVisible());  // dropped down while searching
    QCOMPARE(f.search.beeps(), 0);
}

void UiComboTest::noMatchBeepsAndKeepsMatch()
{
    Fixture f;
    QTest::keyClicks(f.combo, QStringLiteral("maz"));
    QCOMPARE(f.search.beeps(), 1);
    QCOMPARE(f.search.searchText(), QStringLiteral("ma"));
    QCOMPARE(f.current(), QStringLiteral("Mammogram"));  // the Z was not typed in
    f.search.setAudibleError(false);
    QTest::keyClicks(f.combo, QStringLiteral("q"));
    QCOMPARE(f.search.beeps(), 1);
}

// Entries are matched under the name rule: an accented letter typed small finds a capital one
// written with a combining mark; the accent stays part of its letter.
void UiComboTest::accentedEntries()
{
    Fixture f;
    f.combo->addSorted(QStringLiteral("N\u0303U\u0303EZ CLINIC"));
    f.combo->addSorted(QStringLiteral("NUEVA ECIJA"));
    f.combo->setCurrentIndex(-1);
    f.search.KeyPress(0xF1);  // a small n with tilde, as a keyboard with the letter types it
    QCOMPARE(f.current(), QStringLiteral("N\u0303U\u0303EZ CLINIC"));
    QCOMPARE(f.search.beeps(), 0);
    f.search.KeyPress(8);
    QTest::keyClicks(f.combo, QStringLiteral("nu"));
    QCOMPARE(f.current(), QStringLiteral("NUEVA ECIJA"));
}

void UiComboTest::backspace()
{
    Fixture f;
    QTest::keyClicks(f.combo, QStringLiteral("man"));
    QCOMPARE(f.current(), QStringLiteral("Manila Branch"));
    QTest::keyClick(f.combo, Qt::Key_Backspace);
    QCOMPARE(f.search.searchText(), QStringLiteral("ma"));
    QCOMPARE(f.current(), QStringLiteral("Mammogram"));
    QTest::keyClick(f.combo, Qt::Key_Backspace);
    QTest::keyClick(f.combo, Qt::Key_Backspace);
    QCOMPARE(f.search.searchText(), QString());
    // With nothing left to take back, Backspace goes to the box itself.
    QCOMPARE(f.search.KeyPress(8), 8);
}

void UiComboTest::enterAccepts()
{
    Fixture f;
    f.search.setAutoDropdown(true);
    QTest::keyClicks(f.combo, QStringLiteral("ca"));
    QTest::keyClick(f.combo, Qt::Key_Return);
    QCOMPARE(f.current(), QStringLiteral("Cash Receipts"));
    QVERIFY(!f.combo->lineEdit()->hasSelectedText());
    QVERIFY(!f.combo->view()->isVisible());
    // The next character starts a new search after the accepted entry.
    QTest::keyClicks(f.combo, QStringLiteral("m"));
    QCOMPARE(f.current(), QStringLiteral("Mammogram"));
}

void UiComboTest::pauseStartsNewSearch()
{
    Fixture f;
    QTest::keyClicks(f.combo, QStringLiteral("m"));
    QCOMPARE(f.current(), QStringLiteral("Mammogram"));
    clock::SetFixed(kStart.addSecs(10));
    QTest::keyClicks(f.combo, QStringLiteral("a"));  // within the limit: "ma"
    QCOMPARE(f.search.searchText(), QStringLiteral("ma"));
    clock::SetFixed(kStart.addSecs(31));
    QTest::keyClicks(f.combo, QStringLiteral("m"));  // new search from the entry after
    QCOMPARE(f.search.searchText(), QStringLiteral("m"));
    QCOMPARE(f.current(), QStringLiteral("Manila Branch"));
}

void UiComboTest::leavingRestoresLastMatch()
{
    Fixture f;
    QTest::keyClicks(f.combo, QStringLiteral("ma"));
    f.combo->setCurrentIndex(0);  // the box moved on its own in the middle of the search
    f.other->setFocus();
    QCOMPARE(f.current(), QStringLiteral("Mammogram"));
}

void UiComboTest::properties()
{
    ui::ComboClass c;
    QCOMPARE(c.timeLimit(), 20000L);
    QVERIFY(c.audibleError());
    QVERIFY(c.autoDropdown());
    c.setTimeLimit(-5);
    QCOMPARE(c.timeLimit(), 0L);
}

void UiComboTest::refusesWrongClients()
{
    Fixture f;
    QListWidget list;
    {
        const Result<> attached = f.search.setClient(&list);
        QVERIFY2(!attached, "a list box was attached");
        const std::optional<ui::ComboError> e = ui::ComboClass::Refusal(&list);
        QVERIFY(e);
        QCOMPARE(e->number, qint32(0x80040001));
        QCOMPARE(e->number, -2147221503);
        QCOMPARE(e->source, QStringLiteral("CComboSearch.Client"));
        QCOMPARE(e->description, QStringLiteral("Client property must be of type ComboBox."));
        QCOMPARE(attached.error(), e->description);
    }
    QComboBox unsorted;
    {
        const Result<> attached = f.search.setClient(&unsorted);
        QVERIFY2(!attached, "an unsorted combo box was attached");
        const std::optional<ui::ComboError> e = ui::ComboClass::Refusal(&unsorted);
        QVERIFY(e);
        QCOMPARE(e->number, -2147221502);
        QCOMPARE(e->description, QStringLiteral("Client ComboBox must have Sorted = True."));
    }
    QCOMPARE(f.search.client(), static_cast<QComboBox*>(f.combo));  // the former client stays
    QTest::keyClicks(f.combo, QStringLiteral("x"));
    QCOMPARE(f.current(), QStringLiteral("Xray"));
}

QTEST_MAIN(UiComboTest)
#include "test_ui_combo.moc"
