// Every question of the control module's screens, driven to its box: the answer Enter gives
// (No where Yes removes a library entry or updates another branch's user) and the sign.
#include "central/core/access.h"
#include "central/core/centralglobals.h"
#include "central/ui/libraryform.h"
#include "central/ui/maintainform.h"
#include "central/ui/packageform.h"
#include "central/ui/userforms.h"
#include "framework/globals.h"
#include "framework/ui/msgbox.h"
#include "libraryfixture.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

using namespace tarn;
using namespace tarn::central;
using namespace tarn::central::library;
using namespace libtest;

namespace {

// A new entry of the editor, as its entry panel saves it.
const QHash<QString, QStringList> kEntry = {
    {"lab", {"ZINC", "HEMATOLOGY", "YES"}},
    {"sup", {"MEDSUPPLY INC", "MANILA", "", ""}},
    {"office", {"BOND PAPER", "PAPER", "REAM"}},
    {"doc", {"TAN", "ROY", "", "DR.", "", "", "", "", "", "", "", "", "", "", "GENERAL - 01"}},
    {"hmo", {"INTELLICARE", "COMPANY - 01", "NO"}},
};

}  // namespace

class TestCentralQuestions : public QObject {
    Q_OBJECT
private slots:
    // Each row names a screen, the question text to look for, the button Enter picks and whether
    // the warning sign shows. Every removal question defaults to No with the sign. Updating
    // another branch's user defaults to No without it. The log book's option choice and the
    // package save default to Yes.
    void questionsOfTheScreens_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("enterAnswers");  // 1 Yes, 2 No
        QTest::addColumn<bool>("warningSign");
        QTest::newRow("procedures: remove") << "lab"
                                            << "Do you really want to REMOVE this Procedure?" << 2 << true;
        QTest::newRow("suppliers: remove") << "sup"
                                           << "Do you really want to REMOVE this Record?" << 2 << true;
        QTest::newRow("office supplies: remove") << "office"
                                                 << "Do you really want to REMOVE this Item?" << 2 << true;
        QTest::newRow("physicians: remove") << "doc"
                                            << "Do you really want to REMOVE this Record?" << 2 << true;
        QTest::newRow("HMOs and companies: remove") << "hmo"
                                                    << "Do you really want to REMOVE this Record?" << 2 << true;
        QTest::newRow("users: update another branch's user") << "user"
                                                             << "Warning!!!\r\n\r\nPat is a user from..." << 2 << false;
        QTest::newRow("log book: print per encoder") << "logbook"
                                                     << "Select Option:" << 1 << false;
        QTest::newRow("package maker: save") << "package"
                                             << "Do you really want to Save these" << 1 << false;
    }
    // Each branch drives one screen until it asks its question; the sandbox records every box, and
    // the checks at the end read the recorded request.
    void questionsOfTheScreens()
    {
        QFETCH(QString, screen);
        QFETCH(QString, question);
        QFETCH(int, enterAnswers);
        QFETCH(bool, warningSign);
        Fixture fx;
        test::Sandbox& sb = fx.sb;
        // Sets the control module's box look before any box opens, so the recorded requests carry
        // that style's defaults and sign.
        ui::MsgBoxLook() = ui::MsgBoxStyle::Control();
        if (kEntry.contains(screen)) {
            // The library screens first save a new entry through the editor, so there is a record
            // for the Remove button to act on.
            auto editor = makeEditor(screen);
            const Result<QString> code = saveNew(*editor, kEntry[screen]);
            QVERIFY2(code.ok(), qPrintable(code.error()));
            LibraryForm f(std::move(editor));
            f.ShowRecords();
            f.moveToCode(code.value());
            const std::vector<Column> columns = f.editor().columns();
            // The Remove button sits at the position of the column whose role is Remove; that
            // index is what pressButton takes.
            const auto remove =
                std::find_if(columns.begin(), columns.end(), [](const Column& c) { return c.role == ColumnRole::Remove; });
            QVERIFY(remove != columns.end());
            f.pressButton(int(remove - columns.begin()));  // the sandbox answers No
            // The entry is still in its table, which shows the No answer left it in place.
            QVERIFY(rowOf(sb, f.editor().table(), code.value()).count() > 0);
        } else if (screen == QLatin1String("user")) {
            // Pat belongs to branch NORTH, while the session runs as the administrator at MAIN.
            // Updating Pat therefore counts as changing another branch's user and brings up the
            // warning.
            sb.addBranch(QStringLiteral("NORTH"), QStringLiteral("North Branch"));
            sb.addUser(QStringLiteral("Pat"), QStringLiteral("pw"), QStringLiteral("D"), QStringLiteral("NORTH"));
            ResetCentralGlobals();
            CG().Mode = 3;
            G().CurrentUser = test::Sandbox::adminName();
            G().BranchCode = QStringLiteral("MAIN");
            UserForm f;
            // The form is shown and made active, and the test waits for the window before loading
            // users into it.
            f.QWidget::show();
            QApplication::setActiveWindow(&f);
            QVERIFY(QTest::qWaitForWindowActive(&f));
            f.LoadUsers(QStringLiteral("Pat"));
            f.chooseUser();
            QVERIFY(f.otherBranchShown());
            f.fullNameField()->setText(QStringLiteral("Pat Changed"));
            f.updateUser();
        } else if (screen == QLatin1String("logbook")) {
            ResetCentralGlobals();
            G().BranchCode = QStringLiteral("MAIN");
            QVERIFY(central::SetDataPaths());
            // The preview presenter is swapped for one that returns an empty outcome, so printing
            // the log book asks its option question without opening a preview. It is cleared
            // afterwards so later tests get the normal presenter.
            report::SetPresenter(report::Destination::Preview,
                                 [](const report::Document&, const report::Job&) { return report::Outcome{}; });
            MaintainForm f;
            f.printLogBook();
            report::ClearPresenter(report::Destination::Preview);
        } else {
            // Seeds a chemistry procedure with a CASH rate and a package 000005 for the package
            // maker. The maker then searches "fb", presses Return and saves, which asks the save
            // question.
            sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                     "('000001', 'FBS', 'CHEMISTRY', 0, 1, '4101')");
            sb.exec(test::kTarnFile,
                    "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000001', '200', 'CASH', 90)");
            sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, active, fscode) VALUES "
                                     "('000005', 'WELLNESS', 'PACKAGE', 1, '')");
            PackageForm f("000005", "WELLNESS", packageShown(sb, "000005"));
            QVERIFY(f.maker().Open().ok());
            f.refresh();
            f.openSearch();
            QTest::keyClicks(f.searchText(), "fb");
            QTest::keyClick(f.searchText(), Qt::Key_Return);
            f.saveDetails();
        }
        // If no recorded box matches, the failure message shows the last box's text instead.
        const boxes::Request* r = sb.lastQuestion(question);
        QVERIFY2(r, qPrintable(sb.lastBoxText()));
        QCOMPARE(r->defaultButton, enterAnswers);
        QCOMPARE(r->warningSign, warningSign);
    }
};

// The standard test main is enough here, because this binary never runs as a worker.
QTEST_MAIN(TestCentralQuestions)
#include "test_central_questions.moc"
