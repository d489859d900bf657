#include "leftjournals.h"

#include "db.h"
#include "journalformat.h"
#include "log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace tarn::db {

namespace {

// A database file under SQLite's own write lock (RESERVED), taken through SQLite's file layer
// and not through a connection: nothing is read, so a hot journal is judged, not rolled back.
// A lock another connection holds is not waited for.
class WriteLock {
public:
    explicit WriteLock(const QString& path) : vfs_(sqlite3_vfs_find(nullptr))
    {
        if (!vfs_)
            return;
        mem_.assign(size_t(vfs_->szOsFile), 0);
        file_ = reinterpret_cast<sqlite3_file*>(mem_.data());
        name_ = sqlite3_create_filename(QFile::encodeName(path).constData(), "", "", 0, nullptr);
        int flags = 0;
        const int rc = name_ ? vfs_->xOpen(vfs_, name_, file_, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE, &flags)
                             : SQLITE_NOMEM;
        if (!file_->pMethods)
            return;
        open_ = true;
        held_ = rc == SQLITE_OK && file_->pMethods->xLock(file_, SQLITE_LOCK_SHARED) == SQLITE_OK &&
                file_->pMethods->xLock(file_, SQLITE_LOCK_RESERVED) == SQLITE_OK;
    }
    ~WriteLock()
    {
        if (open_) {
            file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
            file_->pMethods->xClose(file_);
        }
        sqlite3_free_filename(name_);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool held() const { return held_; }
    qint64 size() const
    {
        sqlite3_int64 n = -1;
        return held_ && file_->pMethods->xFileSize(file_, &n) == SQLITE_OK ? n : -1;
    }

private:
    sqlite3_vfs* vfs_;
    std::vector<char> mem_;
    sqlite3_file* file_ = nullptr;
    sqlite3_filename name_ = nullptr;
    bool open_ = false;
    bool held_ = false;
};

QStringList filesIn(const QString& folder, const QString& pattern)
{
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        out << dir.filePath(name);
    return out;
}

// The base name of a super-journal, from its name as a journal gives it.
QString baseName(const QByteArray& name)
{
    return QFileInfo(QFile::decodeName(name)).fileName();
}

}  // namespace

QString MissingMarkOf(const QString& database)
{
    return database + QStringLiteral("-missing");
}

QByteArray SuperJournalNamedBy(const QString& journal)
{
    QFile j(journal);
    if (!j.open(QIODevice::ReadOnly))
        return {};
    const qint64 szJ = j.size();
    char tail[16];
    if (szJ < 16 || !j.seek(szJ - 16) || j.read(tail, 16) != 16)
        return {};
    const quint32 len = journal::Get32(tail);
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const quint32 longest = vfs ? quint32(vfs->mxPathname) : 512;
    if (len > longest || len > quint32(szJ - 16) || len == 0 || std::memcmp(tail + 8, journal::kMagic, 8) != 0)
        return {};
    QByteArray name(qsizetype(len), '\0');
    if (!j.seek(szJ - 16 - len) || j.read(name.data(), len) != qint64(len))
        return {};
    return journal::Get32(tail + 4) == journal::NameSum(name) ? name : QByteArray();
}

LeftJournals ClearLeftJournals(const QStringList& folders, bool playBack)
{
    LeftJournals out;
    auto journals = [&] {
        QStringList all;
        for (const QString& f : folders)
            all << filesIn(f, QStringLiteral("*-journal"));
        return all;
    };
    if (playBack) {
        for (const QString& j : journals()) {
            const QString main = j.chopped(8);
            if (!QFileInfo(main).isFile())
                continue;
            try {
                Connection::open(main, true);
            } catch (const DbError& e) {
                qCWarning(lcDb) << "left journal not rolled back:" << e.what();
            }
        }
    }
    QSet<QString> supersHere;
    for (const QString& f : folders)
        for (const QString& s : filesIn(f, QStringLiteral("*-mj*")))
            supersHere.insert(QFileInfo(s).fileName());

    for (const QString& j : journals()) {
        const QString main = j.chopped(8);
        // No file to roll back: SQLite never looks at it.
        if (!QFileInfo(main).isFile())
            continue;
        const WriteLock lock(main);
        if (!lock.held()) {
            out.pending << j;  // a write under way
            continue;
        }
        QFile journal(j);
        if (!journal.exists())
            continue;
        bool spent = lock.size() == 0;  // SQLite drops the journal of an empty file
        if (!spent) {
            char first = 0;
            spent = !journal.open(QIODevice::ReadOnly) || journal.read(&first, 1) != 1 || first == 0;
            journal.close();
        }
        if (!spent) {
            // Hot, unless the super-journal it names is gone (the write committed). A moved
            // folder's journals name it by the old path: one of that name here still counts.
            const QByteArray super = SuperJournalNamedBy(j);
            spent = !super.isEmpty() && !QFileInfo::exists(QFile::decodeName(super)) && !supersHere.contains(baseName(super));
        }
        if (!spent)
            out.pending << j;
        else if (journal.remove())
            ++out.cleared;
        else
            qCWarning(lcDb) << "spent journal not removed:" << j << journal.errorString();
    }

    // A super-journal is needed while a journal that exists names it: any left in the folders,
    // and those it lists.
    QSet<QString> named;
    auto addNamed = [&](const QString& journal) {
        const QByteArray super = SuperJournalNamedBy(journal);
        if (!super.isEmpty())
            named.insert(baseName(super));
    };
    for (const QString& j : journals())
        addNamed(j);
    for (const QString& f : folders) {
        for (const QString& s : filesIn(f, QStringLiteral("*-mj*"))) {
            const QString main = s.left(s.lastIndexOf(QStringLiteral("-mj")));
            if (!QFileInfo(main).isFile())
                continue;
            // A super-journal is made by a commit that holds its main file's write lock.
            const WriteLock lock(main);
            if (!lock.held())
                continue;
            QFile file(s);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& child : file.readAll().split('\0'))
                if (!child.isEmpty() && QFileInfo::exists(QFile::decodeName(child)))
                    addNamed(QFile::decodeName(child));
            file.close();
            if (named.contains(QFileInfo(s).fileName()))
                continue;
            if (file.remove())
                ++out.cleared;
            else
                qCWarning(lcDb) << "spent super-journal not removed:" << s << file.errorString();
        }
    }

    // The files a restore made because they were missing, judged once their journals are gone.
    const QString markSuffix = MissingMarkOf(QString());
    for (const QString& f : folders) {
        for (const QString& mark : filesIn(f, QLatin1Char('*') + markSuffix)) {
            const QString main = mark.chopped(markSuffix.size());
            if (!QFileInfo(main).isFile())
                continue;
            const WriteLock lock(main);
            // A write under way, or a rollback still to come (its journal is pending above).
            if (!lock.held() || QFileInfo::exists(main + QStringLiteral("-journal")))
                continue;
            const qint64 size = lock.size();
            if (size < 0)
                continue;
            if (size == 0) {
                QFile made(main);
                if (!made.remove()) {
                    qCWarning(lcDb) << "file a restore made and never committed not removed:" << main << made.errorString();
                    continue;
                }
                ++out.cleared;
            }
            QFile file(mark);
            if (file.remove())
                ++out.cleared;
            else
                qCWarning(lcDb) << "mark of a restored file not removed:" << mark << file.errorString();
        }
    }
    return out;
}

}  // namespace tarn::db
