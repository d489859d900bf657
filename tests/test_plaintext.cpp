// Stored and typed text is shown as it stands in every program: names, addresses, remarks,
// chat lines, grid cells and box texts that look like markup stay text (no bold, no link, no
// picture read from the disk), and a typed name loses the controls that reorder its drawing.
#include "tests/cashier/test_main_fixture.h"
#include "tests/results/results_fixture.h"
#include "test_ui_support.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/ui/chatpanel.h"
#include "cashier/ui/mainform.h"
#include "cashier/ui/models.h"
#include "cashier/core/records.h"
#include "cashier/ui/recordpanel.h"
#include "cashier/ui/widgets.h"
#include "cashier/ui/repform.h"
#include "cashier/ui/addform.h"
#include "central/core/access.h"
#include "central/ui/adminform.h"
#include "central/ui/mainform.h"
#include "central/ui/maintainform.h"
#include "central/ui/libraryform.h"
#include "central/core/procedurelib.h"
#include "framework/chat.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/boxes.h"
#include "framework/ui/chatview.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/widgets.h"
#include "launcher/ui/menuwindow.h"
#include "tests/launcher/menu_fixture.h"
#include "results/core/session.h"
#include "results/ui/chatpanel.h"
#include "results/ui/mainform.h"
#include "results/ui/resultform.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace tarn;

namespace {

// What a person reads in a widget that was given `text` in `format`: the text as it stands
// when the widget takes it as plain text, else what the rich text makes of it ("<b>X</b>"
// reads "X", a picture reads as an object mark).
QString Read(const QString& text, Qt::TextFormat format)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

QString Read(const QLabel* label)
{
    return Read(label->text(), label->textFormat());
}

// A tooltip has no format of its own: Qt guesses.
QString ReadTip(const QString& tip)
{
    return Read(tip, Qt::AutoText);
}

QLabel* LabelShowing(QWidget* root, const QString& text)
{
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->text() == text)
            return l;
    return nullptr;
}

// The labels under root that would read their text as rich text.
QStringList GuessingLabels(QWidget* root)
{
    QStringList found;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->textFormat() != Qt::PlainText)
            found << QStringLiteral("%1 (%2) \"%3\"")
                         .arg(l->objectName(), QString::fromLatin1(l->metaObject()->className()), l->text());
    return found;
}

// The test picture's colour, one no screen paints.
const QRgb kPictureColour = qRgb(0x12, 0xFE, 0x34);

// A picture file in the test picture's colour.
QString WritePicture(const test::Sandbox& sb)
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(kPictureColour);
    const QString path = sb.path(QStringLiteral("picture.png"));
    if (!picture.save(path))
        qFatal("picture not written");
    return path;
}

// The pixels of a widget's image in the test picture's colour.
int PicturePixels(QWidget* w)
{
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == kPictureColour)
                ++n;
    return n;
}

// The platform's box that opens while `open` runs: its text label read, then the box closed.
QString ReadOpenedBox(const std::function<void()>& open)
{
    QString read = QStringLiteral("(no box)");
    const test::WhenModal<QDialog> readBox([&read](QDialog* box) {
        for (QLabel* l : box->findChildren<QLabel*>())
            if (!l->text().isEmpty() && l->pixmap().isNull())
                read = Read(l);
        box->reject();
    });
    open();
    return read;
}

}  // namespace

class PlainTextTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        cashier::ResetCashierGlobals();
        ui::ApplyAppLook(*qApp);
    }

    // Each value reaches the data-showing widgets of the four programs and reads as it stands.
    void dataReadsAsTyped_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("bold") << QStringLiteral("<b>X</b>");
        QTest::newRow("picture from the disk") << QStringLiteral("<img src=\"/etc/x.png\">");
        QTest::newRow("link") << QStringLiteral("<a href=\"x\">y</a>");
        QTest::newRow("markup after a name") << QStringLiteral("CRUZ <b>X</b> & <i>Y</i>");
    }

    void dataReadsAsTyped()
    {
        QFETCH(QString, value);
        test::ResultsSandbox sb;
        const QString accno = QStringLiteral("T000001");
        test::addClient(sb, accno, value, QStringLiteral("."), QStringLiteral("."), QStringLiteral("1980-05-12"),
                        QStringLiteral("MALE"), QStringLiteral("SINGLE"), value, QString(), QString(), QString(), value);
        sb.exec(test::kMainData,
                QStringLiteral("INSERT INTO ClinicRecords (CaseNo, AccNo, PhysicianDesc, Complaint, Diagnosis, Encoder) VALUES "
                               "('OP-0000001', ?, ?, ?, ?, 'NURSE')"),
                {accno, value, value, value});
        sb.exec(test::kChat, QStringLiteral("INSERT INTO onlinez (userz) VALUES (?)"), {value});

        // The client record panel: name, address, requesting physician, physician, complaint,
        // diagnosis.
        const cashier::ClientView client = cashier::ShowRecords(accno);
        QVERIFY(client.found);
        cashier::RecordPanel panel(nullptr);
        panel.resize(900, 600);
        panel.showClient(client);
        for (int field : {5, 10, 13, 15, 16, 17}) {
            QVERIFY2(client.field[size_t(field)].contains(value), qPrintable(QString::number(field)));
            QLabel* shown = LabelShowing(&panel, client.field[size_t(field)]);
            QVERIFY2(shown, qPrintable(QString::number(field)));
            QCOMPARE(Read(shown), client.field[size_t(field)]);
        }

        // The cashier's chat: the users online, and its tooltip.
        G().CurrentUser = QStringLiteral("anna");
        cashier::ChatPanel cashierChat(nullptr);
        cashierChat.readMessages(true, QStringLiteral("anna"), QStringLiteral("Cashier"), QStringLiteral("v1.0"));
        QVERIFY(cashierChat.onlineText().contains(value));
        QLabel* online = LabelShowing(&cashierChat, cashierChat.onlineText());
        QVERIFY(online);
        QCOMPARE(Read(online), cashierChat.onlineText());
        QCOMPARE(ReadTip(online->toolTip()), cashierChat.onlineText());

        // The result program's chat: the users online, and its tooltip.
        results::ChatPanel resultChat(QStringLiteral("Laboratory"), nullptr);
        resultChat.open();
        QLabel* resultOnline = LabelShowing(&resultChat, OnlineUsersText());
        QVERIFY(resultOnline);
        QVERIFY(resultOnline->text().contains(value));
        QCOMPARE(Read(resultOnline), resultOnline->text());
        QCOMPARE(ReadTip(resultOnline->toolTip()), resultOnline->text());

        // The message box with a text built from data.
        const QString message = QStringLiteral("Delete the record of ") + value + QStringLiteral("?");
        G().MsgBoxText = message;
        G().MsgBoxLayout = 2;
        ui::MsgBoxForm box;
        QCOMPARE(Read(box.messageLabel()), message);

        // The search bar's suggestions: a client's name in its cell and its tooltip.
        cashier::SuggestionModel suggestions;
        cashier::SuggestionList found;
        found.header = QStringLiteral("1 found");
        found.entries = {{value, accno}};
        suggestions.setList(found);
        const QModelIndex cell = suggestions.index(1, 0);
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), value);
        QCOMPARE(ReadTip(cell.data(Qt::ToolTipRole).toString()), value);

        // A library grid's cell and its tooltip (the procedure library of Central).
        QVERIFY(central::SetDataPaths());
        sb.exec(test::kTarnFile,
                QStringLiteral("INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES ('000001', ?, "
                               "'HEMATOLOGY', 1, '4101')"),
                {value});
        central::library::LibraryForm library(std::make_unique<central::library::ProcedureEditor>(1));
        library.ShowRecords();
        const central::library::LibraryModel& grid = library.model();
        QModelIndex described;
        for (int r = 0; r < grid.rowCount() && !described.isValid(); ++r)
            for (int c = 0; c < grid.columnCount(); ++c)
                if (grid.index(r, c).data().toString() == value)
                    described = grid.index(r, c);
        QVERIFY(described.isValid());
        QCOMPARE(ReadTip(described.data(Qt::ToolTipRole).toString()), value);

        // The platform's boxes and the input box (no script answers them from here on).
        boxes::ClearScript();
        QCOMPARE(ReadOpenedBox([&] { boxes::Warning(message); }), message);
        QCOMPARE(ReadOpenedBox([&] { boxes::Question(message, boxes::Default::No); }), message);
        QString typed;
        QCOMPARE(ReadOpenedBox([&] { boxes::InputBox(message, typed); }), message);
    }

    // A name typed with markup and a right-to-left override is stored cleaned (the override
    // gone) and shown on the record panel as plain text, drawn without the picture it names.
    void typedNameShownCleanAndPlain()
    {
        test::Sandbox sb;
        const QString picture = WritePicture(sb);

        const QString typed = QStringLiteral("<b>BOLD</b> <img src=\"%1\"> \u202EABC").arg(picture);
        const QString cleaned = CleanText(typed);
        QCOMPARE(cleaned, QStringLiteral("<b>BOLD</b> <img src=\"%1\"> ABC").arg(picture));
        test::addClient(sb, QStringLiteral("T000001"), cleaned, QStringLiteral("."), QStringLiteral("."));

        const cashier::ClientView client = cashier::ShowRecords(QStringLiteral("T000001"));
        cashier::RecordPanel panel(nullptr);
        panel.resize(900, 600);
        panel.showClient(client);
        QCOMPARE(panel.shownField(5), cleaned);
        QCOMPARE(PicturePixels(&panel), 0);
        QLabel* name = LabelShowing(&panel, cleaned);
        QVERIFY(name);
        QCOMPARE(Read(name), cleaned);
    }

    // The chat bubbles of both programs draw a message naming a picture as text.
    void chatBubblesDrawText()
    {
        test::ResultsSandbox sb;
        const QString picture = WritePicture(sb);
        const QString message = QStringLiteral("<img src=\"%1\"> <b>X</b>").arg(picture);
        sb.exec(test::kChat,
                QStringLiteral("INSERT INTO chatz (datez, userz, messagez) VALUES ('2026-03-14 08:00:00', 'bert', ?)"),
                {message});

        G().CurrentUser = QStringLiteral("anna");
        cashier::ChatPanel cashierChat(nullptr);
        cashierChat.resize(400, 500);
        cashierChat.readMessages(true, QStringLiteral("anna"), QStringLiteral("Cashier"), QStringLiteral("v1.0"));
        QCOMPARE(PicturePixels(&cashierChat), 0);

        results::ChatPanel resultChat(QStringLiteral("Laboratory"), nullptr);
        resultChat.resize(400, 500);
        resultChat.open();
        bool listed = false;
        for (int r = 0; r < resultChat.model()->rowCount(); ++r)
            listed = listed || resultChat.model()->index(r, 0).data().toString() == message;
        QVERIFY(listed);
        QCOMPARE(PicturePixels(&resultChat), 0);
    }

    // The chat's rows come from another program, uncleaned: a message, a sender and a user
    // online with controls that reorder the drawing show in the order they are stored, in
    // both programs.
    void chatShownInStoredOrder()
    {
        test::ResultsSandbox sb;
        sb.exec(test::kChat,
                QStringLiteral("INSERT INTO chatz (datez, userz, messagez) VALUES ('2026-03-14 08:00:00', ?, ?)"),
                {QStringLiteral("\u2067bert\u2069"), QStringLiteral("\u202Eend LIVE")});
        sb.exec(test::kChat, QStringLiteral("INSERT INTO onlinez (userz) VALUES (?)"), {QStringLiteral("\u202Dcora\u202C")});
        auto reorders = [](const QString& text) {
            return text != WithoutReorderControls(text);
        };
        // Every bubble's text and name line; the message's bubble as stored without them.
        auto check = [&](ui::ChatView* view, const QString& online) {
            QVERIFY(view);
            bool found = false;
            for (int r = 0; r < view->bubbleModel()->rowCount(); ++r) {
                const QModelIndex i = view->bubbleModel()->index(r);
                const QString text = i.data(Qt::DisplayRole).toString();
                const QString name = i.data(ui::ChatBubbleModel::NameLineRole).toString();
                QVERIFY2(!reorders(text) && !reorders(name), qPrintable(text + QLatin1Char('/') + name));
                if (text == QStringLiteral("end LIVE")) {
                    found = true;
                    QVERIFY2(name.startsWith(QStringLiteral("bert - ")), qPrintable(name));
                }
            }
            QVERIFY(found);
            QCOMPARE(online, QStringLiteral("Online User(s): cora"));
        };

        G().CurrentUser = QStringLiteral("anna");
        cashier::ChatPanel cashierChat(nullptr);
        cashierChat.resize(400, 500);
        cashierChat.readMessages(true, QStringLiteral("anna"), QStringLiteral("Cashier"), QStringLiteral("v1.0"));
        check(cashierChat.findChild<ui::ChatView*>(), cashierChat.onlineText());

        results::ChatPanel resultChat(QStringLiteral("Laboratory"), nullptr);
        resultChat.resize(400, 500);
        resultChat.open();
        check(resultChat.messages(), OnlineUsersText());
    }

    // Every label of the programs' screens shows its text as plain text: a label that guesses
    // would show the next stored name that looks like markup as markup.
    void screensGuessNoRichText()
    {
        test::ResultsSandbox sb;
        std::vector<std::pair<QString, std::unique_ptr<QWidget>>> screens;
        screens.emplace_back(QStringLiteral("cashier main screen"), std::make_unique<cashier::MainForm>());
        screens.emplace_back(QStringLiteral("cashier client editor"), std::make_unique<cashier::AddForm>());
        screens.emplace_back(QStringLiteral("cashier reports"), std::make_unique<cashier::RepForm>());
        screens.emplace_back(QStringLiteral("result program main screen"), std::make_unique<results::MainForm>());
        screens.emplace_back(QStringLiteral("result editor"), std::make_unique<results::ResultForm>());
        screens.emplace_back(QStringLiteral("Central main screen"), std::make_unique<central::MainForm>());
        screens.emplace_back(QStringLiteral("Central database browser"), std::make_unique<central::AdminForm>());
        screens.emplace_back(QStringLiteral("Central maintenance"), std::make_unique<central::MaintainForm>());
        screens.emplace_back(QStringLiteral("Central library"), std::make_unique<central::library::LibraryForm>(
                                                                    std::make_unique<central::library::ProcedureEditor>(1)));
        screens.emplace_back(QStringLiteral("message box"), std::make_unique<ui::MsgBoxForm>());

        launcher::StartState start = test::StartStateOf(sb);
        test::ScriptedPrompter prompter;
        QVERIFY(launcher::RunCheckPass(start, prompter.prompter()));
        test::FakeServiceController service;
        launcher::MenuDeps deps = test::InertMenuDeps(service);
        screens.emplace_back(QStringLiteral("launcher"), std::make_unique<launcher::MenuWindow>(start, deps));

        for (const auto& [name, screen] : screens) {
            const QStringList guessing = GuessingLabels(screen.get());
            QVERIFY2(guessing.isEmpty(), qPrintable(name + QStringLiteral(": ") + guessing.join(QStringLiteral("; "))));
        }
    }

    // A tooltip that Qt would read as rich text reads as it stands; one it reads as plain text
    // is kept as it is.
    void plainTip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Online User(s): anna, bert");
        QTest::newRow("markup") << QStringLiteral("<b>X</b>");
        QTest::newRow("markup in a second line") << QStringLiteral("SQL Command: select 1\n<b>X</b>");
        QTest::newRow("markup and breaks") << QStringLiteral("<i>a</i>  b\nc & d");
    }

    void plainTip()
    {
        QFETCH(QString, text);
        QCOMPARE(ReadTip(ui::PlainTip(text)), text);
        if (!Qt::mightBeRichText(text))
            QCOMPARE(ui::PlainTip(text), text);
    }
};

QTEST_MAIN(PlainTextTest)
#include "test_plaintext.moc"
