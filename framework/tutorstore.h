#pragma once
// The online tutorial's data: help topics and their pages of pictures. Topics and pages live in
// the server's tutorial.mdb with the page pictures beside it in Tarnholt/; the viewer reads a
// local copy that every opening refreshes. Nothing here shows a window, so tests drive it alone.
//
// A page picture is named by topic and page order with a separator ("3_17.jpg"), so no two
// pages can share a file name, and the editor only ever replaces the files of the page it makes.

#include "platform/result.h"

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

namespace tarn {
// Converts any picture the platform reads into a JPEG of quality 80. A source that cannot
// be read leaves an existing target untouched.
bool SaveAsJpeg(const QString& sourcePath, const QString& jpegPath);


struct TutorTopic {
    QString name;
    int num = 0;
};

struct TutorPageRow {
    QString picz;
    int ordz = 0;
};

class TutorStore {
public:
    // Defaults: the server's tutorial database, the program's local copy, the server's
    // Tarnholt folder.
    TutorStore();
    TutorStore(const QString& serverDb, const QString& localDb, const QString& pictureDir);

    // Copies the server's topics and pages over the local copy. False when the server cannot
    // be read or the copy cannot be written; the local copy then stays as it was.
    bool Refresh();
    // From the local copy: topics by number, a topic's pages by order. Empty when unreadable.
    std::vector<TutorTopic> Topics() const;
    std::vector<TutorPageRow> Pages(int topic) const;
    // The file of a page picture; empty for a stored name that is not a plain file name.
    QString PicturePath(const QString& picz) const;
    bool PictureExists(const QString& picz) const;

    // Next topic number (kind 1) or next page order (any other kind) on the server.
    Result<int> GetNumz(int kind) const;
    // Editor. A failure (the server's file, or a picture that cannot be written) changes
    // nothing and says why.
    Result<int> AddTopic(const QString& name);
    Result<> RenameTopic(int num, const QString& name);
    Result<> DeleteTopic(int num);  // the topic and its pages; the picture files stay
    Result<QString> PastePage(int topic, const QImage& picture);  // the stored file name
    Result<> RemovePage(int topic, int ordz);                     // the picture file stays

    static QString PageStem(int topic, int ordz);
    QString serverDb() const { return serverDb_; }
    QString localDb() const { return localDb_; }

private:
    QString serverDb_;
    QString localDb_;
    QString pictureDir_;
};

// "<Click this Message to View Online Tutorial No. 12>", and its reading back for the chat:
// the topic number, or -1 when the text is no tutor message.
QString TutorMessage(int topic);
int TutorMessageTopic(const QString& text);

// The pages of one topic as the viewer leafs through them: only pages whose picture exists
// are counted; a topic whose first page has lost its picture shows none.
class TutorPages {
public:
    void load(const std::vector<TutorPageRow>& rows, const std::function<bool(const QString&)>& exists);
    // One step (+1 forwards, -1 backwards); false when it went nowhere.
    bool step(int delta);
    bool hasPicture() const { return index_ >= 0; }
    TutorPageRow current() const;
    int counter() const { return index_ < 0 ? 0 : index_; }
    int pageCount() const { return int(shown_.size()); }
    bool previousVisible() const { return prev_; }
    bool nextVisible() const { return next_; }
    QString caption() const { return caption_; }
    bool hasRows() const { return rows_ > 0; }

private:
    std::vector<TutorPageRow> shown_;
    int rows_ = 0;
    int index_ = -1;
    bool prev_ = false;
    bool next_ = false;
    QString caption_;
};

}  // namespace tarn
