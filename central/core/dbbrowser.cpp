#include "central/core/dbbrowser.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/schema.h"
#include "framework/searchkey.h"
#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "platform/log.h"
#include "platform/money.h"
#include "platform/readfailure.h"

#include <QLocale>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace tarn::central {

namespace {

// The largest number a number field of the browser takes: the system's largest amount.
constexpr double kLargestNumber = double(money::kMaxAmount) / 100.0;

const QString kSystemRefused = QStringLiteral("The system database cannot be opened here.");
const QString kLogBookRefused = QStringLiteral("The log book cannot be opened here.");

QString ownTableRefused(const QString& table)
{
    return QStringLiteral("The table %1 is kept by the system itself: it cannot be opened here.").arg(table);
}

QString quoted(QString name)
{
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

bool isUserTable(const QString& name)
{
    return !name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive) && !name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive);
}

// Denies the FTS3 tokenizer function whatever its arguments: with one it answers with the
// address of the tokenizer in memory, with two it installs one from an address.
bool isTokenizer(int action, const char* function)
{
    return action == SQLITE_FUNCTION && function && sqlite3_stricmp(function, "fts3_tokenizer") == 0;
}

int denyTokenizer(void*, int action, const char*, const char* function, const char*, const char*)
{
    return isTokenizer(action, function) ? SQLITE_DENY : SQLITE_OK;
}

// On a reading connection also every read of a table the system keeps for itself, whatever
// reads it: the statement itself, a subquery, a WITH or a view of the file; the first one denied
// is noted in *denied.
int denyReading(void* denied, int action, const char* first, const char* second, const char*, const char*)
{
    if (isTokenizer(action, second))
        return SQLITE_DENY;
    if (action == SQLITE_READ && first && search::IsKeptBySchema(QString::fromUtf8(first))) {
        auto* name = static_cast<QString*>(denied);
        if (name && name->isEmpty())
            *name = QString::fromUtf8(first);
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

// What a browser of foreign files never needs is switched off on each of its connections: the
// tokenizer function above, and (SQLite's defensive setting) writes to the schema, to the pages
// and to the shadow tables of full-text indexes, which would damage the file. A reading
// connection gives the name of a system table it refused in *denied.
void harden(sqlite3* h, QString* denied = nullptr)
{
    if (!h)
        return;
    sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    if (denied)
        sqlite3_set_authorizer(h, denyReading, denied);
    else
        sqlite3_set_authorizer(h, denyTokenizer, nullptr);
}

// Ends what runs on a connection within moments of *stop being set, however busy the machine
// is: SQLite's machine asks the flag every few thousand steps, a wait for another process's
// lock asks it between short sleeps (it would otherwise wait out the whole busy timeout), and
// what runs as one long step of the machine (the pages of a table checked, the runs of a sort
// merged) is interrupted by a watcher. A null flag: nothing is watched.
class StopWatch {
public:
    StopWatch(sqlite3* h, const std::atomic<bool>* stop) : h_(h), stop_(stop)
    {
        if (!h_ || !stop_)
            return;
        auto* flag = const_cast<std::atomic<bool>*>(stop_);
        sqlite3_progress_handler(
            h_, 1000, [](void* f) { return static_cast<const std::atomic<bool>*>(f)->load() ? 1 : 0; }, flag);
        sqlite3_busy_handler(
            h_,
            [](void* f, int tries) {
                constexpr int kStepMs = 10;
                if (static_cast<const std::atomic<bool>*>(f)->load() || tries * kStepMs >= db::busyTimeoutMs())
                    return 0;
                sqlite3_sleep(kStepMs);
                return 1;
            },
            flag);
        watcher_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            while (!cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; }))
                if (stop_->load())
                    sqlite3_interrupt(h_);  // again each time: a statement begun later stops too
        });
    }
    ~StopWatch()
    {
        if (!watcher_.joinable())
            return;
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        watcher_.join();
        sqlite3_progress_handler(h_, 0, nullptr, nullptr);
        sqlite3_busy_timeout(h_, db::busyTimeoutMs());
    }
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

private:
    sqlite3* h_;
    const std::atomic<bool>* stop_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread watcher_;
};

// A read-only connection: whatever a statement is, the file cannot change through it.
// With a stop flag what runs on it ends once the flag is set (StopWatch).
class ReadOnlyDb {
public:
    explicit ReadOnlyDb(const QString& path, const std::atomic<bool>* stop = nullptr)
    {
        if (!QFileInfo(path).isFile()) {
            error_ = QStringLiteral("%1 is not a database file.").arg(path);
            return;
        }
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            error_ = h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QStringLiteral("cannot open %1").arg(path);
        else {
            sqlite3_busy_timeout(h_, db::busyTimeoutMs());
            harden(h_, &denied_);
            if (stop)
                watch_ = std::make_unique<StopWatch>(h_, stop);
        }
    }
    ~ReadOnlyDb()
    {
        watch_.reset();
        if (h_)
            sqlite3_close_v2(h_);
    }
    ReadOnlyDb(const ReadOnlyDb&) = delete;
    ReadOnlyDb& operator=(const ReadOnlyDb&) = delete;
    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    sqlite3* h() const { return h_; }
    // The system table a statement named, refused (empty when none was).
    const QString& deniedTable() const { return denied_; }

private:
    sqlite3* h_ = nullptr;
    QString error_;
    QString denied_;
    std::unique_ptr<StopWatch> watch_;
};

QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT: return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default: return QVariant();
    }
}

// Prepares exactly one statement that reads and returns rows; nullptr otherwise.
sqlite3_stmt* prepareReading(sqlite3* h, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK || !st)
        return nullptr;
    const QString rest = tail ? QString::fromUtf8(tail).trimmed() : QString();
    static const QRegularExpression onlySemicolons(QStringLiteral("^[;\\s]*$"));
    if (!onlySemicolons.match(rest).hasMatch() || !sqlite3_stmt_readonly(st) || sqlite3_column_count(st) == 0) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

// The kind a declared type names, by the words of the clinic's database files (Access's and
// SQLite's): the first rule whose word the type holds.
FieldKind declaredKind(const QString& declared)
{
    const QString t = declared.toUpper();
    const auto has = [&t](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (t.contains(QLatin1String(w)))
                return true;
        return false;
    };
    if (has({"BOOL", "YESNO", "LOGICAL"}) || t == QLatin1String("BIT"))
        return FieldKind::YesNo;
    if (has({"MEMO", "LONGTEXT", "LONGCHAR", "CLOB", "NOTE"}))
        return FieldKind::Memo;
    if (has({"OLE", "LONGBINARY", "IMAGE", "GENERAL"}))
        return FieldKind::Ole;
    if (has({"TINYINT", "BYTE", "INTEGER1"}))
        return FieldKind::Byte;
    if (has({"SMALLINT", "SHORT", "INTEGER2"}))
        return FieldKind::Integer;
    if (has({"CURRENCY", "MONEY"}))
        return FieldKind::Currency;
    if (has({"DATE", "TIME"}))
        return FieldKind::Date;
    if (has({"INT", "LONG", "COUNTER"}))
        return FieldKind::Long;
    if (has({"SINGLE", "FLOAT4"}))
        return FieldKind::Single;
    if (has({"DOUB", "FLOA", "REAL", "NUMERIC", "DEC"}))
        return FieldKind::Double;
    if (has({"BLOB", "BINARY"}))
        return FieldKind::Binary;
    if (has({"CHAR", "TEXT", "STRING"}))
        return FieldKind::Text;
    return FieldKind::Unknown;
}

// The system's own fields whose schema gives them more than their declared type: whole numbers
// that hold 0 or 1 (their comment begins "0/1") are Yes/No fields, texts that hold ISO dates are
// dates. By table and field (lower case); a pair two schemas describe as different kinds is
// neither.
const std::map<std::pair<QString, QString>, FieldKind>& schemaKinds()
{
    static const std::map<std::pair<QString, QString>, FieldKind> kinds = [] {
        std::set<QString> names;
        for (const auto* list : {&schema::ServerFiles(), &schema::OnlineFiles(), &schema::DummyFiles()})
            for (const schema::SchemaFile& f : *list)
                names.insert(f.schema);
        static const QRegularExpression createTable(QStringLiteral(R"re(^\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?"?(\w+)"?)re"),
                                                    QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression column(QStringLiteral(R"re(^\s+"?(\w+)"?\s+(\w+))re"));
        static const QRegularExpression iso(QStringLiteral("\\bISO\\b"));
        std::map<std::pair<QString, QString>, FieldKind> out;
        std::set<std::pair<QString, QString>> mixed;
        for (const QString& name : names) {
            QString sql;
            try {
                sql = schema::SchemaSql(name);
            } catch (const db::DbError&) {
                continue;
            }
            QString table, comment;
            for (const QString& line : sql.split(QLatin1Char('\n'))) {
                const QString text = line.trimmed();
                if (const QRegularExpressionMatch m = createTable.match(line); m.hasMatch()) {
                    table = m.captured(1).toLower();
                    comment.clear();
                    continue;
                }
                if (text.startsWith(QLatin1String(")"))) {
                    table.clear();
                    continue;
                }
                if (text.startsWith(QLatin1String("--"))) {
                    comment += text.mid(2).trimmed() + QLatin1Char(' ');
                    continue;
                }
                const QRegularExpressionMatch c = column.match(line);
                if (!table.isEmpty() && c.hasMatch()) {
                    const FieldKind declared = declaredKind(c.captured(2));
                    FieldKind kind = declared;
                    if (declared == FieldKind::Long && comment.startsWith(QLatin1String("0/1")))
                        kind = FieldKind::YesNo;
                    else if (declared == FieldKind::Text && iso.match(comment).hasMatch())
                        kind = FieldKind::Date;
                    const std::pair<QString, QString> key{table, c.captured(1).toLower()};
                    // A copy that says nothing of a field (a print copy of a table) leaves it
                    // as the commented original gives it.
                    if (kind == declared && comment.isEmpty())
                        continue;
                    const auto known = out.find(key);
                    if (known == out.end())
                        out[key] = kind;
                    else if (known->second != kind)
                        mixed.insert(key);
                }
                comment.clear();
            }
        }
        for (const auto& key : mixed)
            out.erase(key);
        for (auto i = out.begin(); i != out.end();)
            i = i->second == FieldKind::YesNo || i->second == FieldKind::Date ? std::next(i) : out.erase(i);
        return out;
    }();
    return kinds;
}

// A number as the grid shows it or as it is typed: digits with an optional sign, thousands
// separated by commas, and decimals. Nothing for anything else.
std::optional<double> readNumber(const QString& typed)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d{1,3}(,\d{3})+|\d+)?(\.\d*)?$)"));
    static const QRegularExpression digit(QStringLiteral(R"(\d)"));
    QString t = typed.trimmed();
    if (!number.match(t).hasMatch() || !t.contains(digit))
        return std::nullopt;
    bool ok = false;
    const double v = t.remove(QLatin1Char(',')).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A date as stored (ISO text, with or without its time) or as typed: "mm/dd/yyyy" with or
// without "hh:mm:ss AM/PM", "yyyy-mm-dd" with or without "hh:mm:ss", "mmmm d, yyyy". The whole
// text must be the date.
std::optional<QDateTime> readDate(const QString& text, bool* withTime = nullptr)
{
    const QString t = text.trimmed().simplified();
    const QLocale c = QLocale::c();
    const struct {
        const char* form;
        bool time;
    } forms[] = {{"yyyy-MM-dd HH:mm:ss", true}, {"yyyy-MM-ddTHH:mm:ss", true}, {"yyyy-MM-dd HH:mm", true}, {"yyyy-MM-dd", false},
                 {"M/d/yyyy h:mm:ss AP", true}, {"M/d/yyyy h:mm AP", true},      {"M/d/yyyy H:mm:ss", true},
                 {"M/d/yyyy H:mm", true},       {"M/d/yyyy", false},             {"MMMM d, yyyy", false}};
    for (const auto& f : forms) {
        const QDateTime d = c.toDateTime(t, QString::fromLatin1(f.form));
        if (d.isValid()) {
            if (withTime)
                *withTime = f.time;
            return d;
        }
    }
    return std::nullopt;
}

// What a field of the kind holds, for the refusal.
QString kindHolds(FieldKind kind)
{
    switch (kind) {
    case FieldKind::YesNo: return QStringLiteral("Yes or No");
    case FieldKind::Byte: return QStringLiteral("whole numbers from 0 to 255");
    case FieldKind::Integer: return QStringLiteral("whole numbers from -32,768 to 32,767");
    case FieldKind::Long:
        return QStringLiteral("whole numbers from -2,147,483,648 to 2,147,483,647");
    case FieldKind::Date: return QStringLiteral("dates (mm/dd/yyyy)");
    default: return QStringLiteral("numbers");
    }
}

// The declared type of each field of a table, by name (lower case).
std::map<QString, QString> declaredTypes(db::WriteTx& tx, const QString& alias, const QString& table)
{
    std::map<QString, QString> out;
    for (const db::Row& r : tx.rows(QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"), {table, tx.schemaOf(alias)}))
        out[r.at(0).toString().toLower()] = r.at(1).toString();
    return out;
}


QString originTable(sqlite3_stmt* st)
{
    QString table;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const char* t = sqlite3_column_table_name(st, i);
        if (!t)
            return {};
        const QString name = QString::fromUtf8(t);
        if (table.isEmpty())
            table = name;
        else if (table != name)
            return {};
    }
    return table;
}

bool samePath(const QString& path, const QString& other)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !other.isEmpty() && !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

// Whether the file holds one of the tables (lower-case names): a copy under another name
// is known by what it holds.
bool holdsTable(const QString& path, const char* tablesSql, const std::atomic<bool>* stop = nullptr)
{
    ReadOnlyDb d(path, stop);
    if (!d.ok())
        return false;
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(d.h(), tablesSql, -1, &st, nullptr) == SQLITE_OK) {
        found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
    }
    return found;
}

// The functions below, each read ended when *stop is set (the opening of a file the user may
// leave).
bool isSystemDatabase(const QString& path, const std::atomic<bool>* stop)
{
    return samePath(path, G().SystemDb) ||
           holdsTable(path, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) IN ('xphilhealth', 'xpersonnel')",
                      stop);
}

bool isLogBook(const QString& path, const std::atomic<bool>* stop)
{
    return samePath(path, files::Path(files::Db::Logger)) ||
           holdsTable(path, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = 'logbook'", stop);
}

QString refusalOf(const QString& path, const std::atomic<bool>* stop)
{
    if (isSystemDatabase(path, stop))
        return kSystemRefused;
    if (isLogBook(path, stop))
        return kLogBookRefused;
    return {};
}

Result<void> refuseGuarded(const QString& path, const QString& table = {}, const std::atomic<bool>* stop = nullptr)
{
    const QString why = refusalOf(path, stop);
    if (!why.isEmpty())
        return Fail(why);
    if (!table.isEmpty() && search::IsKeptBySchema(table))
        return Fail(ownTableRefused(table));
    return Ok();
}

Result<BrowserTables> tableNames(const QString& path, const std::atomic<bool>* stop)
{
    if (Result<void> r = refuseGuarded(path, {}, stop); !r)
        return Fail(r.error());
    ReadOnlyDb d(path, stop);
    if (!d.ok())
        return Fail(d.error());
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d.h(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid", -1, &st, nullptr) != SQLITE_OK)
        return Fail(QString::fromUtf8(sqlite3_errmsg(d.h())));
    BrowserTables out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (!isUserTable(name) || search::IsKeptBySchema(name))
            continue;
        if (out.first.isEmpty())
            out.first = name;
        out.listing += QStringLiteral("  ") + name + QLatin1Char('\n');
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return Fail(QString::fromUtf8(sqlite3_errmsg(d.h())));
    return out;
}

}  // namespace

bool IsSystemDatabase(const QString& path)
{
    return isSystemDatabase(path, nullptr);
}

bool IsLogBook(const QString& path)
{
    return isLogBook(path, nullptr);
}

QString BrowserRefusal(const QString& path)
{
    return refusalOf(path, nullptr);
}

QString InvalidSqlMessage(const QString& answer)
{
    return answer + QStringLiteral("\n\n...is an invalid SQL command.");
}

Result<BrowserTables> GetTableNames(const QString& path, const std::atomic<bool>* stop)
{
    return tableNames(path, stop);
}

namespace {

// The first fault SQLite's integrity check gives, without the heading that names the schema
// ("*** in database main ***"); empty when it finds none.
QString firstFault(sqlite3* h, const QByteArray& pragma)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, pragma.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(h));
    QString problem;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const QString first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (first != QLatin1String("ok"))
            for (const QString& line : first.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (problem.isEmpty() && !line.startsWith(QLatin1String("***")))
                    problem = line.trimmed();
        if (first != QLatin1String("ok") && problem.isEmpty())
            problem = first;
    } else {
        problem = QString::fromUtf8(sqlite3_errmsg(h));
    }
    sqlite3_finalize(st);
    return problem;
}

}  // namespace

Result<BrowserTables> OpenBrowserFile(const QString& path, const std::atomic<bool>* stop,
                                      const std::function<void(int, int)>& progress)
{
    const QString stopped = QStringLiteral("The check of %1 was stopped.").arg(QDir::toNativeSeparators(path));
    Result<BrowserTables> tables = tableNames(path, stop);
    if (stop && stop->load())
        return Fail(stopped);
    if (!tables)
        return tables;
    // A damaged file can read as if whole (a table whose pages were lost reads empty), and its
    // rows must not be shown or added to as if they were all there. Each table is checked with
    // its indexes in a read of its own, so that the writers of a live file (the cashiers'
    // postings into the book) go on between two tables.
    ReadOnlyDb d(path, stop);
    if (!d.ok())
        return Fail(d.error());
    QStringList checked;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(d.h(), "SELECT name FROM sqlite_master WHERE type = 'table' AND rootpage > 0 ORDER BY rowid", -1,
                               &st, nullptr) != SQLITE_OK)
            return Fail(QStringLiteral("%1 could not be read: the file is damaged (%2).")
                            .arg(QDir::toNativeSeparators(path), QString::fromUtf8(sqlite3_errmsg(d.h()))));
        while (sqlite3_step(st) == SQLITE_ROW)
            checked << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    for (int i = 0; i < int(checked.size()); ++i) {
        if (progress)
            progress(i, int(checked.size()));
        // The table's name as an SQL text (quotes doubled): a pragma takes no bound value.
        QString literal = checked[i];
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        const QString problem = firstFault(d.h(), QStringLiteral("PRAGMA integrity_check('%1')").arg(literal).toUtf8());
        if (stop && stop->load())
            return Fail(stopped);
        if (!problem.isEmpty())
            return Fail(
                QStringLiteral("%1 could not be read: the file is damaged (%2).").arg(QDir::toNativeSeparators(path), problem));
    }
    return tables;
}

Result<BrowserRows> RunBrowserQuery(const QString& path, const QString& sql, int firstRows, const std::atomic<bool>* stop)
{
    if (Result<void> r = refuseGuarded(path, {}, stop); !r)
        return Fail(r.error());
    ReadOnlyDb d(path, stop);
    if (!d.ok())
        return Fail(d.error());
    sqlite3_stmt* st = prepareReading(d.h(), sql);
    if (!st && !d.deniedTable().isEmpty())
        return Fail(ownTableRefused(d.deniedTable()));
    if (!st)
        return Fail(InvalidSqlMessage(sql));
    BrowserRows out;
    out.sql = sql;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        BrowserColumn c;
        c.name = QString::fromUtf8(sqlite3_column_name(st, i));
        if (const char* t = sqlite3_column_decltype(st, i))
            c.declared = QString::fromUtf8(t);
        if (const char* o = sqlite3_column_origin_name(st, i))
            c.field = QString::fromUtf8(o);
        const char* origin = sqlite3_column_table_name(st, i);
        c.kind = BrowserFieldKind(origin ? QString::fromUtf8(origin) : QString(), c.field, c.declared);
        out.columns.push_back(c);
    }
    const QString table = originTable(st);
    sqlite3_finalize(st);

    // Edits need each row's identity: the same statement with the table's rowid in front.
    // When that does not make one reading statement over the same table, the rows are shown
    // read-only.
    sqlite3_stmt* keyed = nullptr;
    static const QRegularExpression head(QStringLiteral("^\\s*select\\s+(?!distinct\\b|all\\b)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!table.isEmpty() && m.hasMatch()) {
        const QString withKey = sql.left(m.capturedEnd()) + quoted(table) + QStringLiteral(".rowid AS \"tarn rowid\", ") + sql.mid(m.capturedEnd());
        keyed = prepareReading(d.h(), withKey);
        if (keyed && (sqlite3_column_count(keyed) != n + 1 || !sqlite3_column_table_name(keyed, 0) ||
                      QString::fromUtf8(sqlite3_column_table_name(keyed, 0)) != table)) {
            sqlite3_finalize(keyed);
            keyed = nullptr;
        }
    }
    if (keyed) {
        out.table = table;
        out.reading = QString::fromUtf8(sqlite3_sql(keyed));
    } else {
        out.reading = sql;
    }
    st = keyed ? keyed : prepareReading(d.h(), sql);
    const int offset = keyed ? 1 : 0;
    int rc = SQLITE_DONE;
    while ((firstRows < 0 || int(out.rows.size()) < firstRows) && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (keyed)
            out.rowids.push_back(sqlite3_column_int64(st, 0));
        std::vector<QVariant> row;
        for (int i = 0; i < n; ++i)
            row.push_back(columnValue(st, i + offset));
        out.rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return Fail(InvalidSqlMessage(sql));
    return out;
}

struct BrowserListing::Db {
    explicit Db(const QString& path) : conn(path) {}
    ReadOnlyDb conn;
    // One user of the connection at a time: the pass on its thread, and the screen's pages.
    std::mutex use;
};

BrowserListing::BrowserListing(const QString& path, const BrowserRows& shown) : path_(path), shown_(shown) {}

BrowserListing::~BrowserListing()
{
    endRest();
}

namespace {

// The grid's page: what start keeps at least.
constexpr qint64 kFirstRows = 200;
// The table's rows a piece reads at most (a short read of its own), and the first piece: the
// first page comes at once, the later pieces cost little each.
constexpr qint64 kPieceRows = 16384;
constexpr qint64 kFirstPieceRows = 256;

// A statement of the listing's own, run to its end; false when it fails.
bool execOwn(sqlite3* h, const QString& sql)
{
    return sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Prepared on the handle itself (nullptr when it fails); finalized when it goes.
struct OwnStatement {
    OwnStatement(sqlite3* h, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            st = nullptr;
    }
    ~OwnStatement() { sqlite3_finalize(st); }
    OwnStatement(const OwnStatement&) = delete;
    OwnStatement& operator=(const OwnStatement&) = delete;
    sqlite3_stmt* st = nullptr;
};

// Whether the statement names an order of its own: ORDER BY outside its texts, quoted names
// and comments.
bool ordersItself(const QString& sql)
{
    static const QRegularExpression quotedOrComment(
        QStringLiteral(R"('(?:[^']|'')*'|"(?:[^"]|"")*"|\[[^\]]*\]|`(?:[^`]|``)*`|--[^\n]*|/\*.*?(?:\*/|$))"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    QString bare = sql;
    bare.replace(quotedOrComment, QStringLiteral(" "));
    return orderBy.match(bare).hasMatch();
}

// Whether SQLite reads a piece of the statement straight from its table by a range of rowids,
// and does nothing more: no sort, no part of the statement run whole for every piece, no
// other table or index read.
bool readByRowids(sqlite3* h, const QString& piece)
{
    const OwnStatement plan(h, QStringLiteral("EXPLAIN QUERY PLAN ") + piece);
    if (!plan.st)
        return false;
    int steps = 0;
    bool byRowid = false;
    while (sqlite3_step(plan.st) == SQLITE_ROW) {
        const QString detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan.st, 3)));
        ++steps;
        byRowid = detail.startsWith(QLatin1String("SEARCH ")) && detail.contains(QLatin1String("rowid>?")) &&
                  detail.contains(QLatin1String("rowid<?"));
    }
    return steps == 1 && byRowid;
}

}  // namespace

void BrowserListing::endRest()
{
    stopRest_ = true;
    if (rest_.joinable())
        rest_.join();
    stopRest_ = false;
}

Result<void> BrowserListing::start(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress)
{
    endRest();
    count_ = 0;
    complete_ = false;
    piece_.clear();
    from_ = std::numeric_limits<qint64>::min();
    restFailure_.clear();
    db_.reset();
    const QString stopped = QStringLiteral("The statement was stopped.");
    if (Result<void> r = refuseGuarded(path_, shown_.table, stop); !r)
        return stop && stop->load() ? Fail(stopped) : r;
    db_ = std::make_unique<Db>(path_);
    if (!db_->conn.ok()) {
        const QString why = db_->conn.error();
        db_.reset();
        return Fail(why);
    }
    Result<void> r = Ok();
    {
        const StopWatch watch(db_->conn.h(), stop);
        r = begin(stop, progress);
    }
    // What fails once the user stopped it was stopped.
    if (!r) {
        db_.reset();
        return Fail(stop && stop->load() ? stopped : r.error());
    }
    return Ok();
}

Result<void> BrowserListing::begin(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress)
{
    sqlite3* h = db_->conn.h();
    const bool editable = shown_.editable();
    const int n = int(shown_.columns.size());
    // Editable rows are kept by their identity alone, and read as they are when shown; the
    // others whole, their values as the statement gave them (columns without a type, so that
    // none is converted). On disk, so that millions of them take no memory.
    QStringList kept;
    for (int i = 0; i < (editable ? 1 : n); ++i)
        kept << QStringLiteral("c%1").arg(i);
    if (!execOwn(h, QStringLiteral("PRAGMA temp_store = FILE")) ||
        !execOwn(h, QStringLiteral("CREATE TEMP TABLE listed (%1)").arg(kept.join(QStringLiteral(", ")))))
        return Fail(QString::fromUtf8(sqlite3_errmsg(h)));
    // The statement as a part of one that gives only what is kept: a sort then carries the
    // rows' identities, not whole rows. What cannot be a part of another statement runs as it
    // stands. The statement's own end (a last semicolon, a comment) stays inside.
    static const QRegularExpression lastSemicolons(QStringLiteral("[;\\s]*$"));
    QString inner = shown_.reading;
    inner.remove(lastSemicolons);
    // Read in no order of its own, straight from its table: a piece of the table at a time.
    if (editable && !ordersItself(shown_.sql)) {
        const QString piece =
            QStringLiteral("SELECT \"tarn rowid\" FROM (\n%1\n) WHERE \"tarn rowid\" >= ?1 AND \"tarn rowid\" <= ?2 "
                           "ORDER BY \"tarn rowid\"")
                .arg(inner);
        if (readByRowids(h, piece)) {
            piece_ = piece;
            if (progress)
                progress(0);
            for (qint64 size = kFirstPieceRows; !complete_ && count_ < kFirstRows; size = std::min(size * 2, kPieceRows)) {
                const Result<bool> last = keepPiece(stop, size);
                if (!last)
                    return Fail(last.error());
                complete_ = last.value();
            }
            return Ok();
        }
    }
    const QString part = editable ? QStringLiteral("SELECT \"tarn rowid\" FROM (\n%1\n)").arg(inner)
                                  : QStringLiteral("SELECT * FROM (\n%1\n)").arg(inner);
    sqlite3_stmt* source = prepareReading(h, part);
    if (source && sqlite3_column_count(source) != kept.size()) {
        sqlite3_finalize(source);
        source = nullptr;
    }
    if (!source)
        source = prepareReading(h, shown_.reading);
    if (!source)
        return Fail(InvalidSqlMessage(shown_.sql));
    QStringList marks;
    for (int i = 0; i < int(kept.size()); ++i)
        marks << QStringLiteral("?");
    auto insert = std::make_unique<OwnStatement>(h, QStringLiteral("INSERT INTO temp.listed VALUES (%1)").arg(marks.join(QStringLiteral(", "))));
    // One transaction for the whole run (the statement reads in one anyway).
    if (!insert->st || !execOwn(h, QStringLiteral("BEGIN"))) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(source);
        return Fail(why);
    }
    if (progress)
        progress(0);
    int rc;
    qint64 rows = 0;
    bool written = true;
    while ((rc = sqlite3_step(source)) == SQLITE_ROW) {
        for (int i = 0; i < int(kept.size()); ++i)
            sqlite3_bind_value(insert->st, i + 1, sqlite3_column_value(source, i));
        written = sqlite3_step(insert->st) == SQLITE_DONE;
        sqlite3_reset(insert->st);
        if (!written)
            break;
        if (++rows % 20000 == 0 && progress)
            progress(rows);
    }
    const QString failure = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(source);
    insert.reset();
    if (!written || (rc != SQLITE_DONE && rc != SQLITE_ROW) || (stop && stop->load())) {
        execOwn(h, QStringLiteral("ROLLBACK"));
        return Fail(!written ? QStringLiteral("The rows could not be kept for the grid: %1").arg(failure)
                             : InvalidSqlMessage(shown_.sql));
    }
    // Read in the statement's own read: the rowids kept name the rows they named then.
    {
        const OwnStatement generation(h, db::RowIdGenerationSql());
        if (!generation.st || sqlite3_step(generation.st) != SQLITE_ROW) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(h));
            execOwn(h, QStringLiteral("ROLLBACK"));
            return Fail(why);
        }
        generation_ = sqlite3_column_int64(generation.st, 0);
    }
    if (!execOwn(h, QStringLiteral("COMMIT")))
        return Fail(QStringLiteral("The rows could not be kept for the grid: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
    count_ = rows;
    complete_ = true;
    return Ok();
}

Result<bool> BrowserListing::keepPiece(const std::atomic<bool>* stop, qint64 tableRows)
{
    const std::lock_guard lock(db_->use);
    sqlite3* h = db_->conn.h();
    const auto failed = [h](const QString& why) {
        execOwn(h, QStringLiteral("ROLLBACK"));
        return Result<bool>(Fail(why));
    };
    if (!execOwn(h, QStringLiteral("BEGIN")))
        return Fail(QString::fromUtf8(sqlite3_errmsg(h)));
    // The rowids kept name the rows they named when the first piece was read: a compaction
    // meanwhile would mix rows of before and after it.
    {
        const OwnStatement generation(h, db::RowIdGenerationSql());
        if (!generation.st || sqlite3_step(generation.st) != SQLITE_ROW)
            return failed(QString::fromUtf8(sqlite3_errmsg(h)));
        const qint64 now = sqlite3_column_int64(generation.st, 0);
        if (count_ == 0 && from_ == std::numeric_limits<qint64>::min())
            generation_ = now;
        else if (now != generation_)
            return failed(QStringLiteral("The file was compacted while its rows were read: run the statement again (F4)."));
    }
    // This piece ends at the tableRows'th row of the table from where the last one ended; the
    // last piece reads to the table's end.
    qint64 to = std::numeric_limits<qint64>::max();
    {
        const OwnStatement end(h, QStringLiteral("SELECT rowid FROM main.%1 WHERE rowid >= ?1 ORDER BY rowid LIMIT 1 OFFSET ?2")
                                      .arg(quoted(shown_.table)));
        if (!end.st)
            return failed(QString::fromUtf8(sqlite3_errmsg(h)));
        sqlite3_bind_int64(end.st, 1, from_);
        sqlite3_bind_int64(end.st, 2, tableRows - 1);
        const int rc = sqlite3_step(end.st);
        if (rc == SQLITE_ROW)
            to = sqlite3_column_int64(end.st, 0);
        else if (rc != SQLITE_DONE)
            return failed(QString::fromUtf8(sqlite3_errmsg(h)));
    }
    const OwnStatement piece(h, piece_);
    const OwnStatement insert(h, QStringLiteral("INSERT INTO temp.listed VALUES (?)"));
    if (!piece.st || !insert.st)
        return failed(QString::fromUtf8(sqlite3_errmsg(h)));
    sqlite3_bind_int64(piece.st, 1, from_);
    sqlite3_bind_int64(piece.st, 2, to);
    int rc;
    qint64 rows = 0;
    while ((rc = sqlite3_step(piece.st)) == SQLITE_ROW) {
        sqlite3_bind_value(insert.st, 1, sqlite3_column_value(piece.st, 0));
        const bool written = sqlite3_step(insert.st) == SQLITE_DONE;
        sqlite3_reset(insert.st);
        if (!written)
            return failed(
                QStringLiteral("The rows could not be kept for the grid: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
        ++rows;
    }
    if (rc != SQLITE_DONE || (stop && stop->load()))
        return failed(InvalidSqlMessage(shown_.sql));
    if (!execOwn(h, QStringLiteral("COMMIT")))
        return failed(QStringLiteral("The rows could not be kept for the grid: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
    count_ += rows;
    const bool last = to == std::numeric_limits<qint64>::max();
    if (!last)
        from_ = to + 1;
    return last;
}

Result<void> BrowserListing::keepRest(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress)
{
    if (!db_)
        return Fail(InvalidSqlMessage(shown_.sql));
    Result<void> r = Ok();
    std::optional<StopWatch> watch;
    {
        const std::lock_guard lock(db_->use);
        watch.emplace(db_->conn.h(), stop);
    }
    while (r && !complete_) {
        const Result<bool> last = keepPiece(stop, kPieceRows);
        if (!last)
            r = Fail(last.error());
        else if (last.value())
            complete_ = true;
        if (r && progress)
            progress(count_);
    }
    {
        const std::lock_guard lock(db_->use);
        watch.reset();
    }
    if (!r && stop && stop->load())
        return Fail(QStringLiteral("The statement was stopped."));
    return r;
}

Result<void> BrowserListing::prepare(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress)
{
    if (Result<void> r = start(stop, progress); !r)
        return r;
    return keepRest(stop, progress);
}

void BrowserListing::keepRestMeanwhile()
{
    if (!db_ || complete_ || rest_.joinable())
        return;
    rest_ = std::thread([this] {
        const Result<void> r = keepRest(&stopRest_);
        if (!r && !stopRest_.load()) {
            qCWarning(lcDb) << "browsed rows not all kept:" << r.error();
            const std::lock_guard lock(db_->use);
            restFailure_ = r.error();
        }
    });
}

QString BrowserListing::restFailure() const
{
    if (!db_)
        return {};
    const std::lock_guard lock(db_->use);
    return restFailure_;
}

namespace {

// What an editable row shows, each column read from the table's own field (t).
QString fieldColumns(const BrowserRows& shown)
{
    QStringList out;
    for (const BrowserColumn& c : shown.columns)
        out << QStringLiteral("t.") + quoted(c.field);
    return out.join(QStringLiteral(", "));
}

std::vector<BrowserRow> readRows(sqlite3_stmt* st, int n, bool keyed, int& rc)
{
    std::vector<BrowserRow> out;
    const int offset = keyed ? 1 : 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        BrowserRow row;
        if (keyed)
            row.rowid = sqlite3_column_int64(st, 0);
        row.values.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            row.values.push_back(columnValue(st, i + offset));
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace

Result<std::vector<BrowserRow>> BrowserListing::rows(qint64 first, int count) const
{
    if (!db_)
        return Fail(InvalidSqlMessage(shown_.sql));
    const std::lock_guard lock(db_->use);
    sqlite3* h = db_->conn.h();
    const bool editable = shown_.editable();
    // By their place in the statement's order: a page costs the same wherever it lies. The
    // identity of a row deleted since stays, with empty values.
    const QString sql = editable ? QStringLiteral("SELECT l.c0, %1 FROM temp.listed AS l LEFT JOIN main.%2 AS t ON t.rowid = l.c0 "
                                                  "WHERE l.rowid > ?1 AND l.rowid <= ?2 ORDER BY l.rowid")
                                       .arg(fieldColumns(shown_), quoted(shown_.table))
                                 : QStringLiteral("SELECT * FROM temp.listed WHERE rowid > ?1 AND rowid <= ?2 ORDER BY rowid");
    const OwnStatement page(h, sql);
    if (!page.st)
        return Fail(QString::fromUtf8(sqlite3_errmsg(h)));
    sqlite3_bind_int64(page.st, 1, first);
    sqlite3_bind_int64(page.st, 2, first + count);
    int rc = SQLITE_DONE;
    std::vector<BrowserRow> out = readRows(page.st, int(shown_.columns.size()), editable, rc);
    if (rc != SQLITE_DONE)
        return Fail(QStringLiteral("The rows could not be read: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
    return out;
}

Result<std::optional<BrowserRow>> BrowserListing::row(qint64 rowid) const
{
    if (!db_ || !shown_.editable())
        return std::optional<BrowserRow>();
    const std::lock_guard lock(db_->use);
    sqlite3* h = db_->conn.h();
    const OwnStatement one(h, QStringLiteral("SELECT t.rowid, %1 FROM main.%2 AS t WHERE t.rowid = ?1")
                                  .arg(fieldColumns(shown_), quoted(shown_.table)));
    if (!one.st)
        return Fail(QString::fromUtf8(sqlite3_errmsg(h)));
    sqlite3_bind_int64(one.st, 1, rowid);
    int rc = SQLITE_DONE;
    std::vector<BrowserRow> found = readRows(one.st, int(shown_.columns.size()), true, rc);
    if (rc != SQLITE_DONE)
        return Fail(QStringLiteral("The row could not be read: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
    if (found.empty())
        return std::optional<BrowserRow>();
    return std::optional<BrowserRow>(std::move(found.front()));
}

FieldKind BrowserFieldKind(const QString& table, const QString& field, const QString& declared)
{
    const FieldKind kind = declaredKind(declared);
    if (kind != FieldKind::Long && kind != FieldKind::Text)
        return kind;
    const auto known = schemaKinds().find({table.toLower(), field.toLower()});
    return known == schemaKinds().end() ? kind : known->second;
}

QString FieldKindWord(FieldKind kind)
{
    switch (kind) {
    case FieldKind::YesNo: return QStringLiteral("Boolean");
    case FieldKind::Byte: return QStringLiteral("Byte");
    case FieldKind::Integer: return QStringLiteral("Integer");
    case FieldKind::Long: return QStringLiteral("Long");
    case FieldKind::Currency: return QStringLiteral("Currency");
    case FieldKind::Single: return QStringLiteral("Single");
    case FieldKind::Double: return QStringLiteral("Double");
    case FieldKind::Date: return QStringLiteral("Date");
    case FieldKind::Binary: return QStringLiteral("Binary");
    case FieldKind::Text: return QStringLiteral("Text");
    case FieldKind::Ole: return QStringLiteral("OLE Object");
    case FieldKind::Memo: return QStringLiteral("Memo");
    case FieldKind::Unknown: break;
    }
    return QStringLiteral("Unknown");
}

bool IsNumberKind(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Byte:
    case FieldKind::Integer:
    case FieldKind::Long:
    case FieldKind::Currency:
    case FieldKind::Single:
    case FieldKind::Double: return true;
    default: return false;
    }
}

QString BrowserShownValue(FieldKind kind, const QVariant& stored)
{
    if (stored.isNull())
        return {};
    const bool number = stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong;
    // A number past what the system's amounts hold (another program wrote it) shows whole; a
    // whole number digit for digit (past 2^53 a double would change its last digits).
    if (IsNumberKind(kind) && stored.typeId() == QMetaType::LongLong && std::abs(stored.toDouble()) > kLargestNumber)
        return QLocale(QLocale::English).toString(stored.toLongLong()) + QStringLiteral(".00");
    if (IsNumberKind(kind) && number && std::abs(stored.toDouble()) > kLargestNumber)
        return QLocale(QLocale::English).toString(stored.toDouble(), 'f', 2);
    if (IsNumberKind(kind) && number)
        return money::Format(stored.toDouble());
    if (kind == FieldKind::YesNo && number)
        return stored.toDouble() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (kind == FieldKind::Date && stored.typeId() == QMetaType::QString)
        if (const std::optional<QDateTime> d = readDate(stored.toString()))
            return QLocale::c().toString(*d, QStringLiteral("MM/dd/yyyy hh:mm:ss AP"));
    return stored.toString();
}

Result<QVariant> BrowserStoredValue(FieldKind kind, const QString& field, const QString& typed, const QVariant& replaced)
{
    const QString text = CleanText(typed);
    const auto refused = [&] {
        return Fail(QStringLiteral("Sorry, %1 holds %2: \"%3\" cannot be stored in it.\nNothing was changed.")
                        .arg(field, kindHolds(kind), text.trimmed()));
    };
    switch (kind) {
    case FieldKind::YesNo: {
        const QString t = text.trimmed().toLower();
        if (t.isEmpty() || t == QLatin1String("no") || t == QLatin1String("false") || t == QLatin1String("0"))
            return QVariant(qlonglong(0));
        if (t == QLatin1String("yes") || t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1"))
            return QVariant(qlonglong(1));
        return refused();
    }
    case FieldKind::Byte:
    case FieldKind::Integer:
    case FieldKind::Long:
    case FieldKind::Currency:
    case FieldKind::Single:
    case FieldKind::Double: {
        if (text.trimmed().isEmpty())
            return QVariant();  // a number field may be empty
        const std::optional<double> v = readNumber(text);
        if (!v)
            return refused();
        if (!IsNumberKind(kind) || kind == FieldKind::Currency || kind == FieldKind::Single || kind == FieldKind::Double) {
            // The system's amounts end at kMaxAmount, and so does what the grid and the
            // editors can show of a number.
            if (std::abs(*v) > kLargestNumber)
                return Fail(
                    QStringLiteral("Sorry, %1 holds numbers from -99,999,999.99 to 99,999,999.99: \"%2\" cannot be stored "
                                   "in it.\nNothing was changed.")
                        .arg(field, text.trimmed()));
            return QVariant(*v);
        }
        // A Long of the clinic's files is 32 bits wide.
        const double lowest = kind == FieldKind::Byte ? 0 : kind == FieldKind::Integer ? -32768 : -2147483648.0;
        const double highest = kind == FieldKind::Byte ? 255 : kind == FieldKind::Integer ? 32767 : 2147483647.0;
        if (std::trunc(*v) != *v || *v < lowest || *v > highest)
            return refused();
        return QVariant(qlonglong(*v));
    }
    case FieldKind::Date: {
        if (text.trimmed().isEmpty())
            return QVariant();
        bool typedTime = false;
        const std::optional<QDateTime> d = readDate(text, &typedTime);
        if (!d)
            return refused();
        // The form of the value replaced is kept: a field of days stays one of days.
        bool withTime = typedTime;
        if (!replaced.isNull() && replaced.typeId() == QMetaType::QString && !replaced.toString().trimmed().isEmpty())
            readDate(replaced.toString(), &withTime);
        return QVariant(QLocale::c().toString(*d, withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd")));
    }
    default: return QVariant(text);
    }
}

namespace {

// Whether the row is still there and as the grid showed it, read inside the write.
db::AsShown::State browsedRowState(db::WriteTx& tx, const QString& table, qint64 rowid, const BrowserAsShown& shown)
{
    // A row whose values are being read again holds none yet: then only its being there counts.
    const QVariantList values(shown.values.begin(), shown.values.end());
    return db::AsShown::Held(table, rowid, shown.fields.mid(0, int(values.size())), values, shown.generation)
        .check(tx, QStringLiteral("b"));
}

QString browsedRowName(const QString& table)
{
    return QStringLiteral("this row of %1").arg(table);
}

}  // namespace

Result<BrowserStored> BrowserUpdate(const QString& path, const QString& table, qint64 rowid, const QString& field,
                                    const QString& typed, const BrowserAsShown* shown)
{
    if (Result<void> r = refuseGuarded(path, table); !r)
        return Fail(r.error());
    try {
        db::WriteTx tx(QStringLiteral("b"), path);
        harden(db::NativeHandle(tx.connection().handle()));
        if (shown)
            if (const db::AsShown::State state = browsedRowState(tx, table, rowid, *shown); state != db::AsShown::State::Same)
                return Fail(db::AsShown::Text(state, browsedRowName(table)));
        const std::map<QString, QString> types = declaredTypes(tx, QStringLiteral("b"), table);
        const auto declared = types.find(field.toLower());
        const std::optional<db::Row> old =
            tx.first(QStringLiteral("SELECT %1 FROM {b}.%2 WHERE rowid = ?").arg(quoted(field), quoted(table)), {rowid});
        if (declared == types.end() || !old)
            return Fail(QStringLiteral("The row is no longer there; nothing was changed."));
        const Result<QVariant> value = BrowserStoredValue(BrowserFieldKind(table, field, declared->second), field, typed, old->at(0));
        if (!value)
            return Fail(value.error());
        const db::ExecResult r = tx.exec(QStringLiteral("UPDATE {b}.%1 SET %2 = ? WHERE rowid = ?").arg(quoted(table), quoted(field)),
                                         {value.value(), rowid});
        if (r.rowsAffected != 1)
            return Fail(QStringLiteral("The row is no longer there; nothing was changed."));
        // The row as the update leaves it: a field that is the table's rowid gives it a new one.
        const QString stored = QStringLiteral("SELECT %1, rowid FROM {b}.%2 WHERE rowid = ?").arg(quoted(field), quoted(table));
        std::optional<db::Row> now = tx.first(stored, {rowid});
        if (!now)
            now = tx.first(stored, {value.value()});
        if (!now)
            return Fail(QStringLiteral("The row is no longer there; nothing was changed."));
        tx.commit();
        return BrowserStored{now->at(0), now->at(1).toLongLong()};
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The row was NOT stored: %1").arg(db::FailureReason(e)));
    }
}

Result<qint64> BrowserInsert(const QString& path, const QString& table, const QStringList& fields, const QStringList& typed)
{
    if (Result<void> r = refuseGuarded(path, table); !r)
        return Fail(r.error());
    try {
        db::WriteTx tx(QStringLiteral("b"), path);
        harden(db::NativeHandle(tx.connection().handle()));
        const std::map<QString, QString> types = declaredTypes(tx, QStringLiteral("b"), table);
        QStringList names, marks;
        QVariantList values;
        for (int i = 0; i < int(fields.size()); ++i) {
            const auto declared = types.find(fields[i].toLower());
            const FieldKind kind = BrowserFieldKind(table, fields[i], declared == types.end() ? QString() : declared->second);
            const Result<QVariant> value = BrowserStoredValue(kind, fields[i], typed.value(i));
            if (!value)
                return Fail(value.error());
            names << quoted(fields[i]);
            marks << QStringLiteral("?");
            values << value.value();
        }
        const QString sql = fields.isEmpty() ? QStringLiteral("INSERT INTO {b}.%1 DEFAULT VALUES").arg(quoted(table))
                                             : QStringLiteral("INSERT INTO {b}.%1 (%2) VALUES (%3)")
                                                   .arg(quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        const db::ExecResult r = tx.exec(sql, values);
        tx.commit();
        return r.lastInsertId.toLongLong();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The row was NOT stored: %1").arg(db::FailureReason(e)));
    }
}

Result<void> BrowserDelete(const QString& path, const QString& table, qint64 rowid, const BrowserAsShown* shown)
{
    if (Result<void> r = refuseGuarded(path, table); !r)
        return r;
    try {
        db::WriteTx tx(QStringLiteral("b"), path);
        harden(db::NativeHandle(tx.connection().handle()));
        if (shown)
            if (const db::AsShown::State state = browsedRowState(tx, table, rowid, *shown); state != db::AsShown::State::Same)
                return Fail(db::AsShown::Text(state, browsedRowName(table)));
        tx.exec(QStringLiteral("DELETE FROM {b}.%1 WHERE rowid = ?").arg(quoted(table)), {rowid});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The row was NOT deleted: %1").arg(db::FailureReason(e)));
    }
}

Result<QString> DatabaseProperties(const QString& path)
{
    const Result<BrowserTables> tables = GetTableNames(path);
    if (!tables)
        return Fail(tables.error());
    ReadOnlyDb d(path);
    if (!d.ok())
        return Fail(d.error());
    QString out = QStringLiteral("Database Properties of ") + path + QStringLiteral(".\n\n");
    const QString gap(10, QLatin1Char(' '));
    for (QString name : tables->listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        name = name.trimmed();
        out += name.toUpper() + QLatin1Char('\n');
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT name, type FROM pragma_table_info(?)").toUtf8();
        if (sqlite3_prepare_v2(d.h(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString field = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            const FieldKind kind = BrowserFieldKind(name, field, type);
            int size = 0;
            switch (kind) {
            case FieldKind::YesNo:
            case FieldKind::Byte: size = 1; break;
            case FieldKind::Integer: size = 2; break;
            case FieldKind::Single: size = 4; break;
            case FieldKind::Long:
            case FieldKind::Currency:
            case FieldKind::Double:
            case FieldKind::Date: size = 8; break;
            default: break;
            }
            static const QRegularExpression declaredSize(QStringLiteral("\\((\\d+)\\)"));
            const QRegularExpressionMatch m = declaredSize.match(type);
            if (m.hasMatch() && (kind == FieldKind::Text || kind == FieldKind::Binary))
                size = m.captured(1).toInt();
            out += QString(6, QLatin1Char(' ')) + field + gap + FieldKindWord(kind) + gap + QString::number(size) + QLatin1Char('\n');
        }
        sqlite3_finalize(st);
    }
    return out;
}

}  // namespace tarn::central
