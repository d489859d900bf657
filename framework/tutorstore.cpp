/*
 * Keeps the online tutorial's topics and page pictures. The reading side copies the server
 * database's topicz and contentz rows into a local database, and Topics and Pages read only that
 * copy. Each editor change to the server runs in its own write transaction, and pasted pictures
 * become JPEG files in the picture folder. TutorMessage and TutorMessageTopic turn a topic number
 * into a chat text and back. TutorPages holds one topic's pages for the viewer: it keeps only the
 * pages whose picture exists and tracks the position, the arrows and the caption.
 */
#include "tutorstore.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace tarn {

// The whole source is decoded before the target is opened. QSaveFile writes to a temporary file
// and replaces the target only on commit, so a failed read or write leaves an existing JPEG as it
// was.
bool SaveAsJpeg(const QString& sourcePath, const QString& jpegPath)
{
    QImageReader reader(sourcePath);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    QSaveFile out(jpegPath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(80);
    // Converting to RGB32 drops any alpha channel before the JPEG writer sees the image.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}


// ---- store -------------------------------------------------------------------------------

TutorStore::TutorStore()
    : TutorStore(G().TutorialDb, files::Path(files::Db::LocalTutorial), G().ServerPath + QLatin1String(files::kSystemDir))
{
}

TutorStore::TutorStore(const QString& serverDb, const QString& localDb, const QString& pictureDir)
    : serverDb_(serverDb), localDb_(localDb), pictureDir_(pictureDir)
{
}

// Both server reads finish before the local copy is touched, so a server that cannot be read
// leaves the viewer's copy unchanged.
bool TutorStore::Refresh()
{
    std::vector<db::Row> topics, pages;
    try {
        db::Connection server = db::Connection::open(serverDb_, true);
        topics = server.rows(QStringLiteral("SELECT namez, numz FROM topicz"));
        pages = server.rows(QStringLiteral("SELECT picz, numz, ordz FROM contentz"));
    } catch (const db::DbError& e) {
        qCWarning(lcUi) << Q_FUNC_INFO << e.message;
        return false;  // the copy the workstation has is better than none
    }
    // The two clears and all inserts share one transaction that is committed only at the end, so
    // the copy is replaced whole or not at all.
    try {
        db::WriteTx tx(QStringLiteral("loc"), localDb_);
        tx.exec(QStringLiteral("DELETE FROM {loc}.topicz"));
        tx.exec(QStringLiteral("DELETE FROM {loc}.contentz"));
        for (const db::Row& r : topics)
            tx.exec(QStringLiteral("INSERT INTO {loc}.topicz (namez, numz) VALUES (?, ?)"), {r["namez"], r["numz"]});
        for (const db::Row& r : pages)
            tx.exec(QStringLiteral("INSERT INTO {loc}.contentz (picz, numz, ordz) VALUES (?, ?, ?)"),
                    {r["picz"], r["numz"], r["ordz"]});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcUi) << Q_FUNC_INFO << e.message;
        return false;
    }
    return true;
}

std::vector<TutorTopic> TutorStore::Topics() const
{
    std::vector<TutorTopic> out;
    try {
        db::Connection c = db::Connection::open(localDb_, true);
        for (const db::Row& r : c.rows(QStringLiteral("SELECT namez, numz FROM topicz ORDER BY numz")))
            out.push_back({r.text(QStringLiteral("namez")), int(r.integer(QStringLiteral("numz")))});
    } catch (const db::DbError& e) {
        qCWarning(lcUi) << Q_FUNC_INFO << e.message;
        // A failure partway through yields an empty list rather than a partial one.
        out.clear();
    }
    return out;
}

// Page orders come from one counter over all of contentz, so a topic's orders rise but can skip
// numbers (for example 17 and then 20).
std::vector<TutorPageRow> TutorStore::Pages(int topic) const
{
    std::vector<TutorPageRow> out;
    try {
        db::Connection c = db::Connection::open(localDb_, true);
        for (const db::Row& r :
             c.rows(QStringLiteral("SELECT picz, ordz FROM contentz WHERE numz = ? ORDER BY ordz"), {topic}))
            out.push_back({r.text(QStringLiteral("picz")), int(r.integer(QStringLiteral("ordz")))});
    } catch (const db::DbError& e) {
        qCWarning(lcUi) << Q_FUNC_INFO << e.message;
        out.clear();
    }
    return out;
}

QString TutorStore::PicturePath(const QString& picz) const
{
    // Only a plain file name inside the picture folder: a stored name must not lead elsewhere.
    if (picz.isEmpty() || picz.contains(QLatin1Char('/')) || picz.contains(QLatin1Char('\\')) ||
        picz == QLatin1String(".") || picz == QLatin1String(".."))
        return {};
    // The name is appended directly to pictureDir_, so "3_17.jpg" becomes pictureDir_ +
    // "3_17.jpg".
    return pictureDir_ + picz;
}

bool TutorStore::PictureExists(const QString& picz) const
{
    const QString p = PicturePath(picz);
    return !p.isEmpty() && QFileInfo(p).isFile();
}

namespace {
// MAX over an empty table gives NULL, so the first number is 1. A MAX of 5 gives 6.
int nextOf(const QVariant& highest)
{
    return highest.isNull() || !highest.isValid() ? 1 : highest.toInt() + 1;
}

// The server refused the change: logged, and the text the editor shows.
Failure refused(const db::DbError& e)
{
    qCWarning(lcUi) << "tutorial change refused:" << e.message;
    return Fail(QStringLiteral("The tutorial was not changed: ") + e.message);
}

}  // namespace

// The number is read outside any write, so another editor may take it before it is used. AddTopic
// and PastePage draw their own numbers inside their writes.
Result<int> TutorStore::GetNumz(int kind) const
{
    try {
        db::Connection c = db::Connection::open(serverDb_, true);
        return nextOf(c.value(kind == 1 ? QStringLiteral("SELECT MAX(numz) FROM topicz")
                                        : QStringLiteral("SELECT MAX(ordz) FROM contentz")));
    } catch (const db::DbError& e) {
        qCWarning(lcUi) << Q_FUNC_INFO << e.message;
        return Fail(db::CannotReadText(e));
    }
}

Result<int> TutorStore::AddTopic(const QString& name)
{
    try {
        db::WriteTx tx(QStringLiteral("tut"), serverDb_);
        // The number is drawn inside the same transaction as the insert, so two editors never get
        // the same topic number.
        const int n = nextOf(tx.value(QStringLiteral("SELECT MAX(numz) FROM {tut}.topicz")));
        tx.exec(QStringLiteral("INSERT INTO {tut}.topicz (namez, numz) VALUES (?, ?)"), {name, n});
        tx.commit();
        return n;
    } catch (const db::DbError& e) {
        return refused(e);
    }
}

Result<> TutorStore::RenameTopic(int num, const QString& name)
{
    try {
        db::WriteTx tx(QStringLiteral("tut"), serverDb_);
        tx.exec(QStringLiteral("UPDATE {tut}.topicz SET namez = ? WHERE numz = ?"), {name, num});
        tx.commit();
    } catch (const db::DbError& e) {
        return refused(e);
    }
    return Ok();
}

Result<> TutorStore::DeleteTopic(int num)
{
    try {
        db::WriteTx tx(QStringLiteral("tut"), serverDb_);
        // The topic row and its page rows go in one transaction. The page pictures stay on disk.
        tx.exec(QStringLiteral("DELETE FROM {tut}.topicz WHERE numz = ?"), {num});
        tx.exec(QStringLiteral("DELETE FROM {tut}.contentz WHERE numz = ?"), {num});
        tx.commit();
    } catch (const db::DbError& e) {
        return refused(e);
    }
    return Ok();
}

QString TutorStore::PageStem(int topic, int ordz)
{
    // Topic 3 and order 17 give "3_17".
    return QString::number(topic) + QLatin1Char('_') + QString::number(ordz);
}

// The picture is written as a BMP, converted by SaveAsJpeg, and the BMP is removed whether the
// conversion worked or not. Only then is the row inserted. An early return leaves the transaction
// uncommitted, and the stored name ("3_17.jpg") is returned.
Result<QString> TutorStore::PastePage(int topic, const QImage& picture)
{
    if (picture.isNull())
        return Fail(QStringLiteral("There is no picture to paste."));
    QString jpg;
    try {
        // The page order is drawn under the write's lock, so two editors never draw the same one.
        db::WriteTx tx(QStringLiteral("tut"), serverDb_);
        // The order is the highest over every topic's pages, not just this topic's.
        const int o = nextOf(tx.value(QStringLiteral("SELECT MAX(ordz) FROM {tut}.contentz")));
        const QString stem = PageStem(topic, o);
        const QString bmp = pictureDir_ + stem + QStringLiteral(".bmp");
        jpg = pictureDir_ + stem + QStringLiteral(".jpg");
        // The name carries this topic and this new page order: whatever lies there is a leftover
        // of this very page, never another page's picture.
        QFile::remove(bmp);
        QFile::remove(jpg);
        if (!picture.save(bmp, "BMP")) {
            qCWarning(lcUi) << "tutorial page picture not written:" << bmp;
            return Fail(QStringLiteral("The page picture cannot be written: ") + bmp);
        }
        const bool converted = SaveAsJpeg(bmp, jpg);
        QFile::remove(bmp);
        if (!converted) {
            qCWarning(lcUi) << "tutorial page picture not converted:" << jpg;
            return Fail(QStringLiteral("The page picture cannot be converted: ") + jpg);
        }
        tx.exec(QStringLiteral("INSERT INTO {tut}.contentz (picz, numz, ordz) VALUES (?, ?, ?)"),
                {stem + QStringLiteral(".jpg"), topic, o});
        tx.commit();
        return stem + QStringLiteral(".jpg");
    } catch (const db::DbError& e) {
        // jpg is still empty when the error came from drawing the order, so no file is removed
        // then.
        if (!jpg.isEmpty())
            QFile::remove(jpg);  // a picture no page names
        return refused(e);
    }
}

Result<> TutorStore::RemovePage(int topic, int ordz)
{
    try {
        db::WriteTx tx(QStringLiteral("tut"), serverDb_);
        tx.exec(QStringLiteral("DELETE FROM {tut}.contentz WHERE numz = ? AND ordz = ?"), {topic, ordz});
        tx.commit();
    } catch (const db::DbError& e) {
        return refused(e);
    }
    return Ok();
}

// ---- tutor message -----------------------------------------------------------------------

namespace {
const QString kTutorPrefix = QStringLiteral("<Click this Message to View Online Tutorial No. ");
}

QString TutorMessage(int topic)
{
    // Topic 12 gives the prefix followed by "12>".
    return kTutorPrefix + QString::number(topic) + QLatin1Char('>');
}

int TutorMessageTopic(const QString& text)
{
    if (!text.startsWith(kTutorPrefix) || !text.endsWith(QLatin1Char('>')))
        return -1;
    // The text between the prefix and the closing '>' is taken: "…No. 12>" yields "12". An empty
    // number or letters fail toInt, and a negative number is refused, so each of these gives -1.
    const QString number = text.mid(kTutorPrefix.size(), text.size() - kTutorPrefix.size() - 1);
    bool ok = false;
    const int n = number.toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

// ---- pages -------------------------------------------------------------------------------

void TutorPages::load(const std::vector<TutorPageRow>& rows, const std::function<bool(const QString&)>& exists)
{
    // Every field is reset first, so a reload after leafing starts from nothing.
    shown_.clear();
    // rows_ counts all rows, including those whose picture is gone. This lets hasRows tell a topic
    // with no pages from one whose pictures are missing.
    rows_ = int(rows.size());
    index_ = -1;
    prev_ = next_ = false;
    caption_ = QStringLiteral("Page 1");
    // If the first page's picture is missing, index_ stays -1 and no page is shown, even when
    // later pictures exist.
    if (rows.empty() || !exists(rows.front().picz))
        return;  // a first page without its picture shows none
    // With rows A (present), B (missing) and C (present), shown_ holds A and C, and the next arrow
    // shows.
    for (const TutorPageRow& r : rows)
        if (exists(r.picz))
            shown_.push_back(r);
    index_ = 0;
    next_ = shown_.size() > 1;
}

// At either end nothing moves and only that arrow is hidden. The caption is rebuilt on every call.
// With three pages at index 1, a step of +1 gives index 2, hides next, and sets "Page 3 (Last
// Page)".
bool TutorPages::step(int delta)
{
    if (index_ < 0)
        return false;
    const int last = int(shown_.size()) - 1;
    bool moved = false;
    if (delta > 0) {
        if (index_ >= last) {
            next_ = false;
        } else {
            ++index_;
            moved = true;
            prev_ = true;
            next_ = index_ < last;
        }
    } else {
        if (index_ <= 0) {
            prev_ = false;
        } else {
            --index_;
            moved = true;
            next_ = true;
            prev_ = index_ > 0;
        }
    }
    caption_ = QStringLiteral("Page ") + QString::number(index_ + 1);
    if (!next_)
        caption_ += QStringLiteral(" (Last Page)");
    return moved;
}

TutorPageRow TutorPages::current() const
{
    // Gives an empty row when no page picture is loaded.
    return index_ >= 0 ? shown_[size_t(index_)] : TutorPageRow{};
}

}  // namespace tarn
