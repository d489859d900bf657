// The chat view's reading of the chat tables (markers, day separators, own and other
// messages, addressed messages, tutor messages) and the information area's texts.
#include "test_main_fixture.h"

#include "framework/chat.h"
#include "cashier/ui/infoarea.h"
#include "framework/globals.h"
#include "platform/settings.h"

#include <QFile>
#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;

namespace {

// Appends one chat row. Row ids follow insertion order; the test expects the fourth row to leave 4
// as the last id.
void say(const test::Sandbox& sb, const char* when, const QString& user, const QString& text)
{
    sb.exec(test::kChat, QStringLiteral("INSERT INTO chatz (datez, userz, messagez) VALUES (?, ?, ?)"),
            {QString::fromLatin1(when), user, text});
}

// Truncates first, so writing the same path again replaces its content. The file closes when f
// goes out of scope.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// It has leading and trailing blanks; the join notices show it trimmed.
const QString kTitle = QStringLiteral("  Cashiering System (Offline Mode) v1.0 ");

}  // namespace

class MainChatTest : public QObject {
    Q_OBJECT

private slots:
    // A full reload (first argument true) followed by polls over the same table.
    void fullReloadAndPoll()
    {
        test::Sandbox sb;
        const QString mark = QString(kChatMarker);
        // Two days of rows, including join and leave notices that a full reload drops.
        say(sb, "2026-03-13 09:00:00", QStringLiteral("bert"), JoinText(QStringLiteral("bert")));
        say(sb, "2026-03-13 09:01:00", QStringLiteral("bert"), QStringLiteral("Good morning"));
        say(sb, "2026-03-14 08:00:00", QStringLiteral("ANNA"), QStringLiteral("Hello all"));
        say(sb, "2026-03-14 08:01:00", QStringLiteral("bert"), LeaveText(QStringLiteral("bert")));

        ChatModel chat;
        ChatPoll p = chat.PutMessages(true, QStringLiteral("anna"), kTitle, QStringLiteral("v1.0"));
        QVERIFY(p.ok && p.redraw);
        QVERIFY(p.addressedBy.isEmpty());
        QVERIFY(!p.alert);
        // Header, a separator per day and the two messages; no join or leave notices.
        const auto& b = chat.bubbles();
        // Header, the first day's separator, the other user's greeting, the second day's separator
        // and the reader's own message.
        QCOMPARE(b.size(), size_t(5));
        QCOMPARE(b[0].kind, ChatBubble::Header);
        QCOMPARE(b[0].text, QStringLiteral("Vantoro Chat v1.0"));
        QCOMPARE(b[1].kind, ChatBubble::DaySeparator);
        QCOMPARE(b[1].text, QStringLiteral("March 13, 2026"));
        QCOMPARE(b[2].kind, ChatBubble::Other);
        // Another user's name line is the name, " - " and a 12-hour time; an own line is just the
        // time.
        QCOMPARE(b[2].nameLine, QStringLiteral("bert - 09:01:00 AM"));
        QCOMPARE(b[3].kind, ChatBubble::DaySeparator);
        QCOMPARE(b[4].kind, ChatBubble::Own);  // user names compare without case
        QCOMPARE(b[4].nameLine, QStringLiteral("08:00:00 AM"));
        // The last id counts every row read, even the two that made no bubble.
        QCOMPARE(chat.lastChatId(), qint64(4));

        // The same kinds of rows arriving by a poll show their notices.
        say(sb, "2026-03-14 08:02:00", QStringLiteral("anna"), JoinText(QStringLiteral("anna")));
        say(sb, "2026-03-14 08:03:00", QStringLiteral("carl"), JoinText(QStringLiteral("carl")));
        say(sb, "2026-03-14 08:04:00", QStringLiteral("carl"), BusyText(QStringLiteral("carl")));
        say(sb, "2026-03-14 08:05:00", QStringLiteral("carl"), LeaveText(QStringLiteral("carl")));
        p = chat.PutMessages(false, QStringLiteral("anna"), kTitle, QStringLiteral("v1.0"));
        // Every row a poll reads counts as added, whatever bubble it makes.
        QCOMPARE(p.added, 4);
        QVERIFY(p.redraw);
        QVERIFY(!p.alert);
        QCOMPARE(b[5].kind, ChatBubble::Join);
        QCOMPARE(b[5].text, QStringLiteral("You are using Cashiering System (Offline Mode) v1.0."));
        QCOMPARE(b[5].nameLine, QStringLiteral("You joined the chatroom..."));
        QCOMPARE(b[6].text, QStringLiteral("He/She is using Cashiering System (Offline Mode) v1.0."));
        QCOMPARE(b[6].nameLine, QStringLiteral("carl joined the chatroom..."));
        QCOMPARE(b[7].text, QStringLiteral("He/She is busy..."));
        QCOMPARE(b[8].text, QStringLiteral("Goodbye..."));

        // Nothing new: nothing drawn.
        p = chat.PutMessages(false, QStringLiteral("anna"), kTitle, QStringLiteral("v1.0"));
        QCOMPARE(p.added, 0);
        QVERIFY(!p.redraw);

        // A new day whose only row makes no bubble: the separator comes, no redraw.
        say(sb, "2026-03-15 07:00:00", QStringLiteral("admin"), mark + QStringLiteral("MESS"));
        p = chat.PutMessages(false, QStringLiteral("anna"), kTitle, QStringLiteral("v1.0"));
        QCOMPARE(p.added, 1);
        QVERIFY(!p.redraw);
        QCOMPARE(p.infoSwitches, std::vector<bool>{true});
    }

    // The reader's name is shorter than a name others may write.
    void addressedMessages()
    {
        test::Sandbox sb;
        ChatModel chat;
        say(sb, "2026-03-14 08:00:00", QStringLiteral("bert"), QStringLiteral("@ANN see me"));
        ChatPoll p = chat.PutMessages(true, QStringLiteral("ann"), kTitle, QStringLiteral("v1.0"));
        // A full reload neither opens the panel nor alerts.
        QVERIFY(p.addressedBy.isEmpty());
        QVERIFY(!p.alert);

        say(sb, "2026-03-14 08:01:00", QStringLiteral("bert"), QStringLiteral("@ANNA please call"));
        // A longer name after @ does not address the reader, yet the poll still alerts.
        p = chat.PutMessages(false, QStringLiteral("ann"), kTitle, QStringLiteral("v1.0"));
        QVERIFY(p.addressedBy.isEmpty());
        QVERIFY(p.alert);
        // A name followed by a comma, in any case, addresses the reader, and addressedBy gives the
        // sender.
        say(sb, "2026-03-14 08:02:00", QStringLiteral("bert"), QStringLiteral("@Ann, please call"));
        p = chat.PutMessages(false, QStringLiteral("ann"), kTitle, QStringLiteral("v1.0"));
        QCOMPARE(p.addressedBy, QStringLiteral("bert"));
    }

    // The name after @ counts when it is followed by the end, a blank or punctuation; a further
    // letter or digit breaks it. Case is ignored on both sides.
    void addressing_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("addressed");
        QTest::newRow("name and blank") << "@ann hi" << "ANN" << true;
        QTest::newRow("name alone") << "@ANN" << "ann" << true;
        QTest::newRow("name and colon") << "@ann: hi" << "ann" << true;
        QTest::newRow("longer name") << "@ANNA hi" << "ANN" << false;
        QTest::newRow("name with digit") << "@ANN2 hi" << "ANN" << false;
        QTest::newRow("no at") << "ANN hi" << "ANN" << false;
        QTest::newRow("other") << "@BERT hi" << "ANN" << false;
    }

    void addressing()
    {
        QFETCH(QString, message);
        QFETCH(QString, user);
        QTEST(IsAddressedTo(message, user), "addressed");
    }

    void tutorAndMentions()
    {
        // A tutorial message gives its number. A message whose number is not a number, or that is
        // not a tutorial message, gives -1.
        QCOMPARE(TutorNumber(QStringLiteral("<Click this Message to View Online Tutorial No. 12>")), 12);
        QCOMPARE(TutorNumber(QStringLiteral("<Click this Message to View Online Tutorial No. x>")), -1);
        QCOMPARE(TutorNumber(QStringLiteral("hello")), -1);
        // The part of a name line before " - " becomes a mention with @ and a trailing blank. An
        // own line, which holds just the time, gives nothing.
        QCOMPARE(MentionFromNameLine(QStringLiteral("bert - 10:22:05 AM")), QStringLiteral("@bert "));
        QVERIFY(MentionFromNameLine(QStringLiteral("10:22:05 AM")).isEmpty());
    }

    void onlineUsers()
    {
        test::Sandbox sb;
        // With nobody online the label still ends in a blank.
        QCOMPARE(OnlineUsersText(), QStringLiteral("Online User(s): "));
        sb.exec(test::kChat, QStringLiteral("INSERT INTO onlinez (userz) VALUES ('carl'), ('anna'), ('carl')"));
        // Repeated names appear once, in sorted order.
        QCOMPARE(OnlineUsersText(), QStringLiteral("Online User(s): anna, carl"));
    }

    void missionVisionAndAdminMessage()
    {
        test::Sandbox sb;
        const QString dir = sb.server() + QStringLiteral("Tarnholt/");
        // true asks for the mission and vision, false for the admin message. Both have built-in
        // texts while no file is there.
        InfoTexts t = PutMissionVision(true);
        QCOMPARE(t.firstHeading, QStringLiteral("Mission"));
        QVERIFY(!t.firstText.isEmpty() && !t.secondText.isEmpty());  // built-in texts
        QVERIFY(!t.adminMessage());
        t = PutMissionVision(false);
        QCOMPARE(t.firstHeading, QStringLiteral("Message from the Admin:"));
        QVERIFY(t.secondHeading.isEmpty());
        QVERIFY(t.adminMessage());
        QVERIFY(!t.firstText.isEmpty());

        // Each line of this file is one trimmed text: the first and then the second.
        writeFile(dir + QStringLiteral("misvispexil.txt"), "  Serve well.  \nBe trusted.\n");
        writeFile(dir + QStringLiteral("textpexil.txt"), "Line one \n  Line two\n");
        t = PutMissionVision(true);
        QCOMPARE(t.firstText, QStringLiteral("Serve well."));
        QCOMPARE(t.secondText, QStringLiteral("Be trusted."));
        t = PutMissionVision(false);
        // Every line of the admin message is trimmed, and each is ended by CRLF, the last one too.
        QCOMPARE(t.firstText, QStringLiteral("Line one\r\nLine two\r\n"));
        QVERIFY(t.secondText.isEmpty());
    }

    void countdown_data()
    {
        // The file holds a month/day/year date on its first line and the event's name on its
        // second.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        // Today is March 14, 2026.
        QTest::newRow("tomorrow") << QByteArray("03/15/2026\nFoundation Day\n") << "1 day to Foundation Day...";
        // The singular "day" is used only for one day; past dates, unreadable dates and a missing
        // name give no text.
        QTest::newRow("in three days") << QByteArray("03/17/2026\nFoundation Day\n") << "3 days to Foundation Day...";
        QTest::newRow("today") << QByteArray("03/14/2026\nFoundation Day\n") << "Happy Foundation Day!!!";
        QTest::newRow("yesterday") << QByteArray("03/13/2026\nFoundation Day\n") << "";
        QTest::newRow("not a date") << QByteArray("soon\nFoundation Day\n") << "";
        QTest::newRow("no name") << QByteArray("03/15/2026\n") << "";
    }

    void countdown()
    {
        QFETCH(QByteArray, file);
        test::Sandbox sb;
        // The file lives in the server's Tarnholt folder.
        writeFile(sb.server() + QStringLiteral("Tarnholt/adtext.txt"), file);
        const Countdown c = PutAdText();
        QTEST(c.text, "text");
        // The picture shows exactly when there is countdown text.
        QCOMPARE(c.showPicture, !c.text.isEmpty());
    }

    void wallpaper()
    {
        test::Sandbox sb;
        // No setting, or a setting naming a file that does not exist, gives an empty path; an
        // existing file gives its path.
        QVERIFY(WallpaperPath().isEmpty());
        settings::SaveSetting(QStringLiteral("DataPath"), QStringLiteral("MatrixPicPath"), sb.root() + QStringLiteral("none.png"));
        QVERIFY(WallpaperPath().isEmpty());
        writeFile(sb.root() + QStringLiteral("wall.png"), "png");
        settings::SaveSetting(QStringLiteral("DataPath"), QStringLiteral("MatrixPicPath"), sb.root() + QStringLiteral("wall.png"));
        QCOMPARE(WallpaperPath(), sb.root() + QStringLiteral("wall.png"));
    }
};

QTEST_MAIN(MainChatTest)
#include "test_main_chat.moc"
