/*
 * Builds the test sandboxes and the tools tests use around them. Each Sandbox copies a server and
 * workstation, made once per branch, into its own folder. It then points settings, program folder,
 * clock and data paths at that copy and answers every message box from queued replies or a neutral
 * default; its destructor restores these globals. A SQLite auto extension, registered once, traces
 * every connection opened afterwards. Through that trace, StatementsOf collects expanded SQL and
 * AfterStatement runs work once after a matching statement finishes. Other helpers empty a table's
 * root page, kill a writer process mid-write, wait on children with a five-minute limit, and list
 * journals and table contents.
 */
#include "testkit.h"

#include "framework/credentials.h"
#include "framework/namefilter.h"
#include "framework/globals.h"
#include "platform/clock.h"
#include "framework/settingkeys.h"
#include "platform/os.h"
#include "tools/serversetup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <csignal>
#include <sqlite3.h>
#include <sys/types.h>
#include <utility>

namespace tarn::test {

namespace {

// SQLite keeps one trace callback per connection: this one serves every test that looks at
// the statements, whichever of them runs first.
std::vector<QString>* g_statements = nullptr;
// The text a finished statement must contain for g_afterStatement to run.
QString g_afterText;
std::function<void()> g_afterStatement;

// SQLITE_TRACE_STMT fires as a statement starts and is collected only while g_statements is set,
// skipping texts that begin with "--". SQLITE_TRACE_PROFILE fires when a statement finishes and
// drives the after-statement hook.
int onTrace(unsigned type, void*, void* p, void* x)
{
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    if (type == SQLITE_TRACE_STMT) {
        const char* t = static_cast<const char*>(x);
        if (!g_statements || (t && t[0] == '-' && t[1] == '-'))
            return 0;
        // sqlite3_expanded_sql substitutes the bound parameters and can return null, which records
        // nothing. Its buffer must be released with sqlite3_free.
        if (char* sql = sqlite3_expanded_sql(stmt)) {
            g_statements->push_back(QString::fromUtf8(sql));
            sqlite3_free(sql);
        }
    } else if (type == SQLITE_TRACE_PROFILE) {
        if (!g_afterStatement || !QString::fromUtf8(sqlite3_sql(stmt)).contains(g_afterText))
            return 0;
        // The hook is cleared before it runs, so it runs once, and statements it runs itself
        // cannot set it off again.
        const std::function<void()> work = std::exchange(g_afterStatement, nullptr);
        work();
    }
    return 0;
}

// This has the form of an auto-extension entry point, which SQLite calls for each connection
// opened afterwards.
int traceConnection(sqlite3* db, const char**, const void*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, onTrace, nullptr);
    return SQLITE_OK;
}

// Mirrors the tree, hidden entries included, making folders as they are met. QFile::copy leaves
// any file already at the destination untouched.
void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(dst);
        else
            QFile::copy(src, dst);
    }
}

// One fully set-up server and workstation per test process, copied for each sandbox: the
// schema code runs once, every sandbox still starts from exactly what the tool makes.
const QString& templateFor(const QString& branch)
{
    // The static folder lives until the process exits. Each branch maps to its root path, which
    // ends in '/'.
    static QTemporaryDir base;
    static QMap<QString, QString> made;
    if (!made.contains(branch)) {
        const QString root = base.path() + QLatin1Char('/') + branch + QLatin1Char('/');
        setup::InitServer({root + QStringLiteral("server"), branch, QStringLiteral("Test Branch ") + branch,
                           Sandbox::adminName(), Sandbox::adminPassword(), QStringLiteral("Test Administrator")});
        setup::MakeWorkstation(root + QStringLiteral("ws"), root + QStringLiteral("server"), branch, QString());
        made[branch] = root;
    }
    return made[branch];
}

}  // namespace

// Reads the table's root page number and the page size, then overwrites that page with an empty
// table leaf page. For example, root 3 with 4096-byte pages lands at offset 8192, and bytes 5 and
// 6 become 0x10 and 0x00; a size of 65536 writes 0, which SQLite reads as 65536. An unknown table
// gives root 0 and returns false.
bool LoseTableRows(const QString& path, const QString& table)
{
    int root = 0, pageSize = 0;
    {
        db::Connection c = db::Connection::open(path, true);
        root = c.value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}).toInt();
        pageSize = c.value(QStringLiteral("PRAGMA page_size")).toInt();
    }
    QFile f(path);
    if (root <= 0 || !f.open(QIODevice::ReadWrite) || !f.seek(qint64(root - 1) * pageSize))
        return false;
    QByteArray emptyLeaf(pageSize, '\0');
    emptyLeaf[0] = char(0x0D);  // a table's leaf page without cells, its content area at the page's end
    emptyLeaf[5] = char((pageSize >> 8) & 0xFF);
    emptyLeaf[6] = char(pageSize & 0xFF);
    return f.write(emptyLeaf) == pageSize;
}

// The writer's first output serves as its ready signal. SIGKILL then ends it without any cleanup.
// Built without TARN_TEST_WRITER, this does nothing and returns false.
bool KillWriterMidWrite(const std::vector<std::pair<QString, QString>>& fileAndSql)
{
#ifdef TARN_TEST_WRITER
    QStringList args;
    for (const auto& [path, sql] : fileAndSql)
        args << path << sql;
    QProcess writer;
    writer.start(QStringLiteral(TARN_TEST_WRITER), args);
    if (!WaitForOutput(writer)) {
        qWarning() << "writer did not get ready:" << writer.readAllStandardError();
        writer.kill();
        writer.waitForFinished();
        return false;
    }
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished();
    return true;
#else
    Q_UNUSED(fileAndSql);
    return false;
#endif
}

namespace {
// A child that has not answered in five minutes hangs, whatever the load.
constexpr qint64 kHung = 300000;
}  // namespace

// Polls in one-second steps. Once the child has ended or five minutes have passed, it returns true
// only if output is waiting.
bool WaitForOutput(QProcess& child)
{
    QElapsedTimer waited;
    waited.start();
    while (!child.waitForReadyRead(1000)) {
        if (child.state() == QProcess::NotRunning || waited.elapsed() > kHung)
            return child.bytesAvailable() > 0;
    }
    return true;
}

// Returns true once the child has finished or is not running, and false after five minutes.
bool WaitForEnd(QProcess& child)
{
    QElapsedTimer waited;
    waited.start();
    while (!child.waitForFinished(1000)) {
        if (child.state() == QProcess::NotRunning)
            return true;
        if (waited.elapsed() > kHung)
            return false;
    }
    return true;
}

// Matches rollback journals ("-journal") and names containing "-mj", hidden files included.
QStringList JournalsUnder(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, {QStringLiteral("*-journal"), QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

// Settings point at a throw-away folder while the template is made and copied, so setup's own
// settings stay out of the sandbox's config. The workstation folder is "ws" or "aws" according to
// the layout.
Sandbox::Sandbox(const QString& branch, Layout layout)
    : branch_(branch), ws_(layout == Layout::ServerFirst ? QStringLiteral("ws") : QStringLiteral("aws"))
{
    oldXdg_ = qgetenv("XDG_CONFIG_HOME");
    SetPasswordHashStrength(HashStrength::Fast);
    // The template's settings go to a throw-away folder; the sandbox gets its own below.
    qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/template-config")).toUtf8());
    const QString tmpl = templateFor(branch);
    copyTree(tmpl + QStringLiteral("server"), root() + QStringLiteral("server"));
    // The copy is a moved server folder: it records where it now lives.
    setup::RecordPath(server(), {});
    copyTree(tmpl + QStringLiteral("ws"), root() + ws_);
    qputenv("XDG_CONFIG_HOME", (root() + QStringLiteral("config")).toUtf8());
    QDir().mkpath(root() + QStringLiteral("config"));
    // The server path is written only after XDG_CONFIG_HOME points at the sandbox's own config
    // folder.
    keys::ServerPath.set(server());

    os::SetProgramDir(programDir());
    clock::SetFixed(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0)));
    ResetGlobals();
    SetStartPaths();
    SetDataPaths();

    // Each box is recorded in boxesSeen, and queued replies are used first, in order. Without one,
    // a Message with several buttons takes its default button, a one-button Message answers 0, a
    // Question answers 2, and an Input is cancelled.
    boxes::SetScript([this](const boxes::Request& r) {
        boxesSeen.push_back(r);
        if (!replies_.empty()) {
            boxes::Reply reply = replies_.front();
            replies_.pop_front();
            return reply;
        }
        boxes::Reply neutral;
        switch (r.kind) {
        case boxes::Request::Message: {
            // Captions map to answers by their position: 1 YES, 2 NO, 3 CANCEL; one button: OK.
            neutral.answer = r.buttons.size() <= 1 ? 0 : r.defaultButton;
            break;
        }
        case boxes::Request::Question: neutral.answer = 2; break;
        case boxes::Request::Input: neutral.accepted = false; break;
        default: break;
        }
        return neutral;
    });
}

// Undoes the constructor's global changes and restores XDG_CONFIG_HOME, or unsets it when it was
// unset before.
Sandbox::~Sandbox()
{
    boxes::ClearScript();
    clock::ClearFixed();
    os::SetProgramDir(QString());
    ResetGlobals();
    if (oldXdg_.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldXdg_);
}

// Each open, exec, value and rows call opens a fresh connection for that one call.
db::Connection Sandbox::open(const QString& rel) const
{
    return db::Connection::open(path(rel));
}

db::ExecResult Sandbox::exec(const QString& rel, const QString& sql, const QVariantList& params) const
{
    return open(rel).exec(sql, params);
}

QVariant Sandbox::value(const QString& rel, const QString& sql, const QVariantList& params) const
{
    return open(rel).value(sql, params);
}

std::vector<db::Row> Sandbox::rows(const QString& rel, const QString& sql, const QVariantList& params) const
{
    return open(rel).rows(sql, params);
}

void Sandbox::addUser(const QString& name, const QString& password, const QString& letters, const QString& branch,
                      const QString& fullName) const
{
    // An empty branch means the sandbox's own branch.
    CreateUser(path(rel::SystemDb), name, fullName, password, letters, branch.isEmpty() ? branch_ : branch);
}

void Sandbox::addBranch(const QString& code, const QString& name) const
{
    exec(rel::SystemDb, QStringLiteral("INSERT INTO xCorp (branchcode, branchname) VALUES (?, ?)"), {code, name});
}

// Replies queue in order and are used one per box asked, before the neutral default.
void Sandbox::answer(int a)
{
    boxes::Reply r;
    r.answer = a;
    replies_.push_back(r);
}

void Sandbox::answerInput(const QString& text)
{
    boxes::Reply r;
    r.text = text;
    r.accepted = true;
    replies_.push_back(r);
}

void Sandbox::answerInputCancel()
{
    boxes::Reply r;
    r.accepted = false;
    replies_.push_back(r);
}

void Sandbox::setNow(const QDateTime& at)
{
    clock::SetFixed(at);
}

void WatchStatements()
{
    // The static initializer registers the extension once per process. Only connections opened
    // after that first call are traced.
    static const bool registered = [] {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
        return true;
    }();
    (void)registered;
}

// Collects only during work, into a local vector, and stops collecting before returning it.
std::vector<QString> StatementsOf(const std::function<void()>& work)
{
    WatchStatements();
    std::vector<QString> seen;
    g_statements = &seen;
    work();
    g_statements = nullptr;
    return seen;
}

// A single hook is pending at a time: a newer AfterStatement replaces the text and work. Its
// destructor cancels work that has not yet run.
AfterStatement::AfterStatement(const QString& text, std::function<void()> work)
{
    WatchStatements();
    g_afterText = text;
    g_afterStatement = std::move(work);
}

AfterStatement::~AfterStatement()
{
    g_afterStatement = nullptr;
}

// Only SELECT and WITH statements are explained, each giving one line per plan row's detail.
QStringList PlansOf(const Sandbox& sb, const QString& rel, const std::vector<QString>& statements)
{
    QStringList out;
    db::Connection c = sb.open(rel);
    // Statements that filter names call the name rule's functions.
    search::UseNameRule(c);
    for (const QString& sql : statements)
        if (sql.startsWith(QLatin1String("SELECT")) || sql.startsWith(QLatin1String("WITH")))
            for (const db::Row& r : c.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
                out << r.text(QStringLiteral("detail"));
    return out;
}

// Each row reads as its rowid followed by every column, joined by '|', with NULL written out as
// the word NULL.
QStringList TableText(const QString& path, const QString& table)
{
    QStringList out;
    db::Connection c = db::Connection::open(path, true);
    for (const db::Row& r : c.rows(QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(table))) {
        QStringList values;
        for (int i = 0; i < r.count(); ++i)
            values << (r.at(i).isNull() ? QStringLiteral("NULL") : r.at(i).toString());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace tarn::test
