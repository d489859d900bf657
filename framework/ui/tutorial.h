#pragma once
// The online tutorial: help topics shown as pages of pictures (TutorForm), and its developer
// editor. Everything that touches files is TutorStore (tutorstore.h).

#include "popupform.h"
#include "framework/tutorstore.h"

#include <QImage>
#include <vector>

class QLabel;
class QPushButton;

namespace tarn::ui {

class ComboClass;
class SortedCombo;

class TutorForm : public PopupForm {
    Q_OBJECT
public:
    // serverDb: the tutorial database the program uses (the cashier's TutorialDb; the result
    // program builds its own from its server folder).
    explicit TutorForm(const QString& serverDb = QString(), QWidget* parent = nullptr);
    ~TutorForm() override;

    void GetTutor();
    void PutTutor(int topic);
    Result<int> GetNumz(int kind) const { return store_.GetNumz(kind); }
    void CleanMenus();
    // Previous (0) or next (1) page button.
    void pageStep(int button);
    // The developer's buttons 0..4: add, rename, delete topic, paste, remove page.
    void editorCommand(int button);
    void copyTutorMessage();
    bool isDeveloper() const;

    SortedCombo* topicList() const { return dCombos_; }
    QLabel* pagePicture() const { return tutPic_; }
    QLabel* pageCaption() const { return pageCaption_; }
    QLabel* captionLabel() const { return searchCaption_; }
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
    QLabel* searchCaption_ = nullptr;
    QPushButton* payButtz_ = nullptr;
    QLabel* searchImage_ = nullptr;
    QLabel* tutPic_ = nullptr;
    std::array<QLabel*, 2> arLab_{};
    QLabel* pageCaption_ = nullptr;
    std::array<QPushButton*, 5> optButt_{};
    bool shownOnce_ = false;
    int shownTopic_ = -1;
};

}  // namespace tarn::ui
