#pragma once
// The control module's user screens: UserForm (user administration: create, update, delete,
// reset, the sixteen access boxes with their locks) and MyUserForm (the password editor).
// Both are pop-ups on users.h; they ask the questions and show the outcomes.

#include "central/core/users.h"
#include "framework/ui/popupform.h"

#include <array>
#include <memory>

class QCheckBox;
class QDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tarn::central {

// The icons of the two screens in the dispatcher's table (13 and 19).
void RegisterAdminScreens();

// The information box of a temporary password: the text before it, the password alone in a
// read-only field in a fixed-pitch font (selected, to copy), the text after it.
std::unique_ptr<QDialog> PasswordNoticeBox(const PasswordNotice& notice, QWidget* parent = nullptr);
// Shows it (through the boxes' seam: a test's script answers it as an information box).
void ShowPasswordNotice(const PasswordNotice& notice, QWidget* parent = nullptr);

class UserForm : public ui::PopupForm {
    Q_OBJECT
public:
    explicit UserForm(QWidget* parent = nullptr);

    void LoadUsers(const QString& name);
    void chooseUser();  // the list's choice
    void createUser();  // F1
    void updateUser();  // F2
    void deleteUser();  // F3
    void resetUser();   // F4
    void boxClicked(int box);

    QComboBox* userCombo() const { return combo_; }
    QLineEdit* fullNameField() const { return fullName_; }
    QCheckBox* box(int i) const { return boxes_[size_t(i)]; }
    bool commandVisible(int i) const;
    bool superUserShown() const;
    bool otherBranchShown() const;
    QString branchLine() const;
    QString checkedLetters() const;

protected:
    bool previewKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void firstActivated() override;
    void formColorChanged(const QColor& c) override;

private:
    void assignAccess(int opts);
    void setBox(int i, bool on);
    // Shows a user read (loaded: with his credentials; else no user, the commands but F1 hidden).
    void showUser(const UserRecord& rec, bool loaded);
    void command(int i);
    void show(const UserOutcome& o, const QString& name, int command);
    // Says why a command was refused. A user changed at another workstation is shown as he
    // is now, with the full name and the boxes the operator changed kept over him, marked; a
    // gone user's input is offered to copy.
    void refuse(const UserOutcome& o, const QString& name, int command);
    Operator op() const;
    QString selectedName() const;

    UserAdmin admin_;
    QComboBox* combo_ = nullptr;
    QLineEdit* fullName_ = nullptr;
    QLabel* branch_ = nullptr;
    QLabel* otherBranch_ = nullptr;
    QLabel* superUser_ = nullptr;
    QLabel* legend_ = nullptr;
    QLabel* hoverCaption_ = nullptr;
    std::array<QCheckBox*, 16> boxes_{};
    std::array<QToolButton*, 4> buttons_{};
    std::array<QLabel*, 4> keyLabs_{};
    QString opLetters_;
    UserRecord shown_;  // the chosen user as shown: the commands act on him
    bool loading_ = true;
    bool quiet_ = false;
};

class MyUserForm : public ui::PopupForm {
    Q_OBJECT
public:
    explicit MyUserForm(QWidget* parent = nullptr);

    void apply();  // F2
    QLineEdit* field(int i) const { return fields_[size_t(i)]; }

protected:
    bool previewKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void swatchClicked() override;

private:
    std::array<QLineEdit*, 3> fields_{};
    QToolButton* apply_ = nullptr;
};

}  // namespace tarn::central
