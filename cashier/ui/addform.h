#pragma once
// AddForm: the client record editor. It adds a client (AddMode -1) or edits the client
// CurrentClientNo (AddMode 0) in sixteen fields with the ID picture, and tells the caller
// through SavedClientName whether a record was saved. The writes, the numbering and the
// duplicate checks are the engine's (ClientSaver); this window asks and shows.

#include "cashier/core/clientsave.h"
#include "framework/ui/popupform.h"

#include <QImage>
#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarn::cashier {

class AddForm : public ui::PopupForm {
    Q_OBJECT
public:
    explicit AddForm(QWidget* parent = nullptr);

    static constexpr int kFields = 16;
    QLineEdit* field(int i) const { return aText_[size_t(i)]; }
    QLabel* ageBox() const { return age_; }
    QLabel* photo() const { return pPic_; }
    QLabel* lockPicture() const { return lockPic_; }
    QLabel* autoIndicator() const { return autoSearchBox_; }
    bool adding() const { return adding_; }
    bool namesLocked() const { return locked_; }
    // The photo to store: none while the frame shows a silhouette.
    const std::optional<QImage>& picture() const { return picture_; }

    void PutInfos(bool adds);
    // The client the editor loaded, as it showed him; none when adding.
    const std::optional<db::AsShown>& loaded() const { return loaded_; }
    void pictureAction();
    void saveAction();
    // Field 4, 5, 14 or 15 as a double-click, Space or its ".." button runs it.
    void cycleField(int i);

protected:
    void firstActivated() override;
    bool previewKey(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void leaveField(int i);
    void enterField(int i);
    bool autoComplete(int i, const QString& typed);
    void showSilhouette();
    void setAutoIndicator(bool on);
    void recolour();
    // Fills the fields from the loaded client, or blank for a new one.
    void showLoaded();
    // A save refused because another workstation changed the client: the client as he is now,
    // with what was typed kept over him, marked where it differs.
    void keepTypedOver(const db::AsShown& now);
    // Every field with its caption, for copying when the client is gone.
    QString typedText() const;
    ClientRecord record() const;
    int indexOf(QObject* w) const;

    ClientSaver saver_;
    bool adding_ = true;
    bool locked_ = false;
    QString loadProblem_;  // the edited client could not be read: said, and the editor closes
    bool autoSearch_ = false;
    std::optional<db::AsShown> loaded_;
    QString storedNumber_ = QStringLiteral("AUTO");
    QString storedPicPath_;
    std::optional<QImage> picture_;
    bool pictureChosen_ = false;  // the picture was pasted or cleared here
    std::array<bool, kFields> typedHere_{};   // the field's value was typed or chosen here
    std::array<QLineEdit*, kFields> aText_{};
    QLabel* age_ = nullptr;
    QLabel* pPic_ = nullptr;
    QLabel* lockPic_ = nullptr;
    QLabel* autoSearchBox_ = nullptr;
    QLabel* autoSearchCaption_ = nullptr;
    QLabel* capPanel_ = nullptr;
    QPushButton* personPics_[2] = {};
};

// The male or female silhouette shown in place of a photo.
QImage Silhouette(bool female, QSize size);

}  // namespace tarn::cashier
