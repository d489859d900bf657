#pragma once
// What every test stands on: a temporary server folder and workstation made by the same code
// as the set-up tool, settings kept inside the sandbox, a fixed clock, and scripted answers
// for every box the system shows.

#include "framework/files.h"
#include "platform/boxes.h"
#include "platform/db.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <vector>

class QProcess;

namespace tarn::test {

// Server-relative paths of the files tests look into (from the catalogue).
inline const QString kMainData = files::Rel(files::Db::MainData);
inline const QString kMainAcct = files::Rel(files::Db::MainAcct);
inline const QString kTarnFile = files::Rel(files::Db::Library);
inline const QString kTarnPack = files::Rel(files::Db::Packages);
inline const QString kTarnCharge = files::Rel(files::Db::ClinicOrders);
inline const QString kBook = files::Rel(files::Db::Book);
inline const QString kCashierLedger = files::Rel(files::Db::CashierLedger);
inline const QString kLabInv = files::Rel(files::Db::LabInv);
inline const QString kRadInv = files::Rel(files::Db::RadInv);
inline const QString kLabRes = files::Rel(files::Db::LabRes);
inline const QString kXrayRes = files::Rel(files::Db::XrayRes);
inline const QString kUltRes = files::Rel(files::Db::UltRes);
inline const QString kEchoRes = files::Rel(files::Db::EchoRes);
inline const QString kCtRes = files::Rel(files::Db::CtRes);
inline const QString kMamRes = files::Rel(files::Db::MamRes);
inline const QString kChat = files::Rel(files::Db::Chat);
inline const QString kTutorial = files::Rel(files::Db::Tutorial);
inline const QString kSystem = files::Rel(files::Db::System);
inline const QStringList kResultDbs = {kLabRes, kXrayRes, kUltRes, kEchoRes, kCtRes, kMamRes};

// Starts a process that opens one write over the files (path, SQL naming its tables {f1}.t,
// {f2}.t … in the order given), runs the statements and is killed with SIGKILL before it
// commits: the journals of the unfinished write stay behind. False when the writer failed.
bool KillWriterMidWrite(const std::vector<std::pair<QString, QString>>& fileAndSql);
// Waits for a child process's first output, or for its end, as long as it runs: a loaded
// machine stretches a child's few seconds many times over, so the only bound is one that
// catches a child that hangs (well inside the test's own timeout). False when it ended
// without output, or hung.
bool WaitForOutput(QProcess& child);
bool WaitForEnd(QProcess& child);

// While it lives, a statement waits this long for a lock another connection holds, so that a
// test that holds one sees the refusal soon; the wait it replaced is back at its end.
struct ShortWait {
    int old = db::busyTimeoutMs();
    explicit ShortWait(int ms) { db::setBusyTimeoutMs(ms); }
    ~ShortWait() { db::setBusyTimeoutMs(old); }
    ShortWait(const ShortWait&) = delete;
    ShortWait& operator=(const ShortWait&) = delete;
};

// The journal files (rollback journals and super-journals) under a folder.
QStringList JournalsUnder(const QString& dir);
// Damages a file as a lost page does: the table's root page is written over with an empty
// one. The file opens and the table reads empty; SQLite's integrity check finds the fault
// when an index of the table still holds its rows. False when the file was not written.
bool LoseTableRows(const QString& path, const QString& table);

class Sandbox {
public:
    // Where the workstation's folder sorts against the server's: a write over a Dummy file and a
    // server file locks them in path order, so the order can change which file is the write's
    // own (as C:\ sorts before S:\ on a real site).
    enum class Layout { ServerFirst, WorkstationFirst };
    explicit Sandbox(const QString& branch = QStringLiteral("MAIN"), Layout layout = Layout::ServerFirst);
    explicit Sandbox(Layout layout) : Sandbox(QStringLiteral("MAIN"), layout) {}
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    QString root() const { return dir_.path() + QLatin1Char('/'); }
    QString server() const { return root() + QStringLiteral("server/"); }
    QString workstation() const { return root() + ws_ + QLatin1Char('/'); }
    QString programDir() const { return workstation() + QStringLiteral("Systems"); }
    QString branch() const { return branch_; }
    // A server-relative path ("DataServOff/BRANCH/Books/book.mdb").
    QString path(const QString& rel) const { return server() + rel; }

    db::Connection open(const QString& rel) const;
    db::ExecResult exec(const QString& rel, const QString& sql, const QVariantList& params = {}) const;
    QVariant value(const QString& rel, const QString& sql, const QVariantList& params = {}) const;
    std::vector<db::Row> rows(const QString& rel, const QString& sql, const QVariantList& params = {}) const;

    void addUser(const QString& name, const QString& password, const QString& letters,
                 const QString& branch = {}, const QString& fullName = QStringLiteral("Test User")) const;
    void addBranch(const QString& code, const QString& name) const;

    // Boxes: scripted replies are taken in order; with none left, the box gets its neutral
    // answer (custom box: its default button's answer; question: No; input: cancelled).
    void answer(int answer);
    void answerInput(const QString& text);
    void answerInputCancel();
    std::vector<boxes::Request> boxesSeen;
    QString lastBoxText() const { return boxesSeen.empty() ? QString() : boxesSeen.back().text; }
    // The latest question (a Yes/No box of the platform) whose text contains these words.
    const boxes::Request* lastQuestion(const QString& words) const
    {
        for (auto r = boxesSeen.rbegin(); r != boxesSeen.rend(); ++r)
            if (r->kind == boxes::Request::Question && r->text.contains(words))
                return &*r;
        return nullptr;
    }

    void setNow(const QDateTime& at);

    // Default admin made by the fixture: "admin" / "secret", all letters, this branch.
    static QString adminName() { return QStringLiteral("admin"); }
    static QString adminPassword() { return QStringLiteral("secret"); }

private:
    QTemporaryDir dir_;
    QString branch_;
    QString ws_;  // the workstation's folder in root()
    std::deque<boxes::Reply> replies_;
    QByteArray oldXdg_;
};

// Every row of a table of the file, row id first, one line of text each in row-id order: what a
// refused change must leave as it was.
QStringList TableText(const QString& path, const QString& table);

// The SQLite connections this process opens from now on are traced, for StatementsOf and
// AfterStatement (which call it themselves): a test calls it first when the connection it
// watches is opened before them.
void WatchStatements();
// The statements every SQLite connection of this process runs while `work` runs, with their
// values (a connection opened by the code under test is traced from its opening on).
std::vector<QString> StatementsOf(const std::function<void()>& work);
// While it lives: `work` runs on the connection a statement belongs to, right after that
// statement ends whose text holds `text`, once; as another workstation's write that gets in
// between two reads. Work that has not run by its end never runs.
class AfterStatement {
public:
    AfterStatement(const QString& text, std::function<void()> work);
    ~AfterStatement();
    AfterStatement(const AfterStatement&) = delete;
    AfterStatement& operator=(const AfterStatement&) = delete;
};
// How SQLite reads each query (SELECT or WITH) of statements over the file: the query plans, one per line.
QStringList PlansOf(const Sandbox& sb, const QString& rel, const std::vector<QString>& statements);

}  // namespace tarn::test
