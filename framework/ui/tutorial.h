#pragma once
// The online tutorial: help topics shown as pages of pictures (TutorForm), and its developer
// editor. Topics and pages live in the server's tutorial.mdb with the page pictures beside it
// in Tarnholt/; the viewer reads a local copy that every opening refreshes.
//
// TutorStore holds everything that touches files, so tests drive it without a window. A page
// picture is named by topic and page order with a separator ("3_17.jpg"), so no two pages can
// share a file name, and the editor only ever replaces the files of the page it makes.

#include "popupform.h"

#include <QImage>
#include <vector>

class QLabel;
class QPushButton;

namespace tarn::ui {

class ComboClass;
class SortedCombo;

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
    // Throws db::DbError.
    int GetNumz(int kind) const;
    // Editor. Each throws db::DbError (or std::runtime_error for a picture that cannot be
    // written) and then changes nothing.
    int AddTopic(const QString& name);
    void RenameTopic(int num, const QString& name);
    void DeleteTopic(int num);  // the topic and its pages; the picture files stay
    QString PastePage(int topic, const QImage& picture);  // returns the stored file name
    void RemovePage(int topic, int ordz);                 // the picture file stays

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

class TutorForm : public PopupForm {
    Q_OBJECT
public:
    // serverDb: the tutorial database the program uses (the cashier's TutorialDb; the result
    // program builds its own from its server folder).
    explicit TutorForm(const QString& serverDb = QString(), QWidget* parent = nullptr);
    ~TutorForm() override;

    void GetTutor();
    void PutTutor(int topic);
    int GetNumz(int kind) const { return store_.GetNumz(kind); }
    void CleanMenus();
    // Previous (0) or next (1) page button.
    void pageStep(int button);
    // The developer's buttons 0..4: add, rename, delete topic, paste, remove page.
    void editorCommand(int button);
    void copyTutorMessage();
    bool isDeveloper() const;

    SortedCombo* topicList() const { return dCombos_; }
    QLabel* pagePicture() const { return tutPic_; }
    QLabel* pageCaption() const { return label4_; }
    QLabel* captionLabel() const { return label2_; }
    QLabel* pageButton(int i) const { return arLab_[size_t(i)]; }
    QPushButton* editorButton(int i) const { return optButt_[size_t(i)]; }
    QPushButton* showButton() const { return payButtz_; }
    const TutorPages& pages() const { return pages_; }
    int selectedTopic() const;  // -1 when no entry is selected
    void selectTopic(int num);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void swatchClicked() override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void showPage();
    void updateEditor();
    void layoutWindow();

    TutorStore store_;
    TutorPages pages_;
    ComboClass* search_ = nullptr;
    SortedCombo* dCombos_ = nullptr;
    QLabel* label2_ = nullptr;
    QPushButton* payButtz_ = nullptr;
    QLabel* searchImage_ = nullptr;
    QLabel* tutPic_ = nullptr;
    std::array<QLabel*, 2> arLab_{};
    QLabel* label4_ = nullptr;
    std::array<QPushButton*, 5> optButt_{};
    bool shownOnce_ = false;
    int shownTopic_ = -1;
};

}  // namespace tarn::ui
