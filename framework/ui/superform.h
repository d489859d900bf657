#pragma once
// The supervisor login (SuperForm): before a protected menu entry, a second person with the
// right access letter at the logged-in branch confirms with user name and password.
// The caller sets SupervisorMode to the entry, shows the window modally and reads
// SupervisorMode afterwards: the same value when granted, -1 when refused or cancelled.
//
// The check itself is a plain function (GoodPass) on the foundation's login: the user is
// found by the hash of the name and the password checked against its Argon2id string. A right
// counts only when the user's branch is the logged-in branch and that branch is one of xCorp.

#include "popupform.h"

#include "framework/credentials.h"

class QLabel;
class QLineEdit;

namespace tarn::ui {

struct SuperRights {
    bool admin = false;         // O
    bool library = false;       // L
    bool disbursement = false;  // G
    bool secretary = false;     // A
    bool billing = false;       // B
    bool cashier = false;       // D
};

// The rights text ("MAIN - Admin, Library"), "" when no user matches, "SAFEMODE" when the
// system database fails. The rights are set for the logged-in branch only.
QString GoodPass(const QString& user, const QString& password, SuperRights& rights);
// Whether the rights open the requested entry (the mode table).
bool SuperGranted(int mode, const SuperRights& rights);

struct SuperModeText {
    QString title;
    QString userLabel;
    QString explanation;
};
// Title, user-name label and explanation text of a requested entry, for CurrentUser.
SuperModeText SuperModeInfo(int mode);

class SuperForm : public PopupForm {
    Q_OBJECT
public:
    explicit SuperForm(QWidget* parent = nullptr);

    // The window's own login check on top of the plain one: it also keeps the rights it found.
    QString GoodPass(const QString& user, const QString& password);
    static int GetAccess(const QString& letters, const QString& letter) { return tarn::GetAccess(letters, letter); }
    void CleanMenus();
    // The login check (F5, the picture, menLab, Enter in the password field).
    void tryLogin();

    int requestedMode() const { return mode_; }
    const SuperRights& rights() const { return rights_; }
    QLineEdit* userField() const { return user_; }
    QLineEdit* passwordField() const { return pass_; }
    QLabel* menuLabel() const { return menLab_; }
    QLabel* userLabel() const { return userLabel_; }
    QLabel* explanation() const { return tryLab_; }
    QLabel* loginPicture() const { return cButt_; }

protected:
    bool previewKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void swatchClicked() override;
    void firstActivated() override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int mode_ = -1;
    SuperRights rights_;
    QLineEdit* user_ = nullptr;
    QLineEdit* pass_ = nullptr;
    QLabel* userLabel_ = nullptr;
    QLabel* menLab_ = nullptr;
    QLabel* tryLab_ = nullptr;
    QLabel* cButt_ = nullptr;
};

}  // namespace tarn::ui
