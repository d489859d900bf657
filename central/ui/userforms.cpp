/*
 * Provides the user administration form, the own-password form and a dialog that shows a new
 * temporary password. UserForm lists usernames in a combo whose index 0 is a header entry.
 * Choosing a user loads the account through admin_ into the full-name field and 16 access boxes,
 * box i standing for the letter 'A'+i. The four commands (create, update, delete, reset), run from
 * buttons or F1 to F4, first ask admin_ whether they may act and then write. A refused write goes
 * through refuse, which reloads the account and keeps the user's input over it. quiet_ holds back
 * the box rules while code sets boxes, and loading_ holds back chooseUser during reloads.
 */
#include "userforms.h"

#include "central/core/centralglobals.h"
#include "central/core/menu.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/boxes.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace tarn::central {

namespace {

// Captions by box index. Box i stands for letter 'A'+i, so box 0 is 'A' and box 15 is 'P'; boxes
// 12, 14 and 15 are the lockable ones in assignAccess.
const char* kBoxCaptions[16] = {"Secretary System Access",   "--> Billing Module Access", "--> Result Archive Access",
                                "Cashiering System Access",  "Accounting JV Access",      "Accounting AP Access",
                                "Accounting CD Access",      "Accounting Reports Access", "Laboratory System Access",
                                "Radiology System Access",   "Inventory System Access",   "Data Library Access",
                                "User Administration Access", "Data Maintenance Access",  "Administrator Access",
                                "Super User Access"};
// Indexed alike with command(i) and with F1..F4: index 0 is create, up to 3 for reset.
const char* kCommandCaptions[4] = {"Create New User...", "Update Access of Selected User...", "Delete Selected User...",
                                   "Reset Password of Selected User..."};
const char* kCommandIcons[4] = {"contact-new", "document-save", "edit-delete", "view-refresh"};
// Always sits at combo index 0; selectedName treats that index as no user chosen.
const QString kHeaderEntry = QStringLiteral("\u00B0 List of Usernames \u00B0");

QChar letterOf(int box)
{
    // Gives box 3 the letter 'D' and box 15 the letter 'P'.
    return QChar(char16_t(u'A' + box));
}

QLabel* label(QWidget* parent, const QString& text, double size = 9, bool bold = true)
{
    auto* l = new ui::PlainLabel(text, parent);
    ui::SetFont(l, size, bold);
    ui::SetColors(l, {}, Qt::white);
    return l;
}

}  // namespace

// Builds, without showing it, an OK-only dialog. An information sign spans rows 0 to 2 beside the
// text before the password, a read-only preselected password field and the optional text after it.
// The caller owns the dialog through the returned pointer.
std::unique_ptr<QDialog> PasswordNoticeBox(const PasswordNotice& notice, QWidget* parent)
{
    auto box = std::make_unique<QDialog>(parent);
    box->setWindowTitle(boxes::BoxTitle());
    auto* grid = new QGridLayout(box.get());
    auto* sign = new QLabel(box.get());
    const int side = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box.get());
    sign->setPixmap(box->style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, box.get()).pixmap(side, side));
    sign->setAlignment(Qt::AlignTop);
    grid->addWidget(sign, 0, 0, 3, 1);
    const auto text = [&box](const QString& t) {
        // Each kCrLf in the text becomes a single newline so the label breaks lines as meant.
        auto* l = new ui::PlainLabel(QString(t).replace(kCrLf, QStringLiteral("\n")), box.get());
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    grid->addWidget(text(notice.before), 0, 1);
    auto* password = new QLineEdit(notice.password, box.get());
    password->setObjectName(QStringLiteral("password"));
    password->setReadOnly(true);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(fixed).fixedPitch()) {  // a platform that names no fixed-pitch font of its own
        fixed = QFont(QStringLiteral("monospace"));
        fixed.setStyleHint(QFont::TypeWriter);
    }
    fixed.setFixedPitch(true);
    // Keeps the size at 12 points or more. A font sized in pixels reports -1 points, which also
    // ends up at 12.
    fixed.setPointSize(std::max(fixed.pointSize(), 12));
    fixed.setBold(true);
    password->setFont(fixed);
    // The field is as wide as the password plus two 'M' widths, so the whole password shows at
    // once.
    password->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(notice.password + QStringLiteral("MM")));
    password->selectAll();
    grid->addWidget(password, 1, 1);
    if (!notice.after.isEmpty())
        grid->addWidget(text(notice.after), 2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
    grid->addWidget(buttons, 3, 0, 1, 2);
    password->setFocus();
    return box;
}

void ShowPasswordNotice(const PasswordNotice& notice, QWidget* parent)
{
    boxes::Request r;
    r.kind = boxes::Request::Information;
    r.title = boxes::BoxTitle();
    r.text = notice.text();
    boxes::Reply reply;
    // When boxes::Intercept takes the request, no dialog is shown. Otherwise the dialog runs
    // modally and is destroyed as soon as exec returns.
    if (boxes::Intercept(r, reply))
        return;
    PasswordNoticeBox(notice, parent)->exec();
}

void RegisterAdminScreens()
{
    // Each screen number opens its form as a local object, shown modally and destroyed when it
    // closes.
    Screens().add(13, [] {
        UserForm f;
        ui::ShowModal(f);
    });
    Screens().add(19, [] {
        MyUserForm f;
        ui::ShowModal(f);
    });
}

// ---- UserForm -------------------------------------------------------------------------------

UserForm::UserForm(QWidget* parent) : PopupForm(QStringLiteral("UserForm"), parent), admin_(G().SystemDb)
{
    setKeyPreview(true);
    setIgnoreKeysWhileSliding(true);
    setColorKey(QStringLiteral("UserForm"), 0x8000);
    setSizeTwips(9600, 7800);
    addTitleBar(QStringLiteral("User Administration  "));

    auto* names = label(this, QStringLiteral("&Username"));
    placeTwips(names, 240, 660, 3000, 300);
    combo_ = new QComboBox(this);
    combo_->setEditable(false);
    ui::SetFont(combo_, 11, true);
    placeTwips(combo_, 240, 960, 4200, 420);
    names->setBuddy(combo_);
    auto* fullLab = label(this, QStringLiteral("&Full Name"));
    placeTwips(fullLab, 4680, 660, 3000, 300);
    fullName_ = new QLineEdit(this);
    fullName_->setMaxLength(50);
    ui::SetFont(fullName_, 11, true);
    placeTwips(fullName_, 4680, 960, 4680, 420);
    fullLab->setBuddy(fullName_);
    watchField(fullName_);
    branch_ = label(this, QStringLiteral("Vantoro Corp."), 10);
    placeTwips(branch_, 240, 1500, 4200, 330);
    otherBranch_ = label(this, QStringLiteral("This user is from other Branch..."), 9, false);
    ui::SetColors(otherBranch_, {}, ui::Bgr(0xFFFF));
    placeTwips(otherBranch_, 4680, 1500, 4680, 330);
    otherBranch_->hide();
    auto* granted = label(this, QStringLiteral("Granted Access:"), 10);
    placeTwips(granted, 240, 1950, 3000, 330);
    superUser_ = label(this, QStringLiteral("SUPER USER"), 11);
    ui::SetColors(superUser_, ui::Bgr(0xFF), Qt::white);
    superUser_->setAlignment(Qt::AlignCenter);
    placeTwips(superUser_, 4680, 1950, 2000, 330);
    superUser_->hide();
    legend_ = label(this, QStringLiteral("* - Locked"), 9, false);
    placeTwips(legend_, 7200, 1950, 2100, 330);
    // Two columns of eight: box i goes at x 360 when i < 8, else 4920, and y 2400 + (i % 8) * 390.
    // For example, box 10 lands at (4920, 3180).
    for (int i = 0; i < 16; ++i) {
        auto* b = new QCheckBox(QString::fromLatin1(kBoxCaptions[i]), this);
        ui::SetFont(b, 9, true);
        ui::SetColors(b, {}, Qt::white);
        placeTwips(b, i < 8 ? 360 : 4920, 2400 + (i % 8) * 390, 4400, 360);
        // clicked fires only on the user's own clicks, not on setChecked, so the box rules in
        // boxClicked run for those alone.
        connect(b, &QCheckBox::clicked, this, [this, i] { boxClicked(i); });
        boxes_[size_t(i)] = b;
    }
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setIcon(ui::ThemeIcon(QString::fromLatin1(kCommandIcons[i])));
        b->setIconSize(QSize(ui::Px(600), ui::Px(600)));
        b->setAutoRaise(false);
        b->setToolTip(QString::fromLatin1(kCommandCaptions[i]));
        placeTwips(b, 360 + i * 1200, 5760, 900, 900);
        // The filter turns the pointer entering and leaving a button into the hover caption text
        // below the buttons.
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, i] { command(i); });
        buttons_[size_t(i)] = b;
        auto* k = label(this, QStringLiteral("F%1").arg(i + 1), 9);
        k->setAlignment(Qt::AlignCenter);
        placeTwips(k, 360 + i * 1200, 6690, 900, 300);
        keyLabs_[size_t(i)] = k;
    }
    hoverCaption_ = label(this, QString(), 9, false);
    placeTwips(hoverCaption_, 360, 7080, 8800, 330);
    hoverCaption_->setText(QStringLiteral("Hover your mouse at any icon to see its function..."));
    // activated fires only on a user's choice, not on setCurrentIndex, so reloading the list never
    // loads an account by itself.
    connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int) { chooseUser(); });
    combo_->installEventFilter(this);
    fullName_->installEventFilter(this);

    loadFormLook();
    formColorChanged(formColor());
    // Letters that cannot be read are logged where they failed and count as none.
    opLetters_ = admin_.operatorLetters(op()).valueOr(QString());
    // The form opens on the header entry with no user loaded, offering only the create command.
    LoadUsers(QString());
    startFormAnimation(Qt::black, formColor());
}

Operator UserForm::op() const
{
    // Built anew from the globals at each call, so every admin_ check sees the current operator.
    return {G().CurrentUser, CG().MasterLoggedIn, G().BranchCode};
}

QString UserForm::selectedName() const
{
    // Index 0 (the header) and -1 (nothing chosen) both give an empty name, which every command
    // treats as no user.
    return combo_->currentIndex() > 0 ? combo_->currentText() : QString();
}

void UserForm::firstActivated()
{
    // From here on chooseUser acts on every choice; before this it returns early unless the byHand
    // property is set.
    loading_ = false;
}

void UserForm::formColorChanged(const QColor& c)
{
    const QColor text = c == QColor(Qt::white) ? Qt::black : Qt::white;
    for (QCheckBox* b : boxes_) {
        ui::SetColors(b, {}, text);
        ui::ShowKeptLook(b);  // a box still marked keeps its mark over the new colours
    }
    ui::SetColors(legend_, {}, text);
}

// Rebuilds the list and clears every field. It never loads an account itself; callers follow with
// chooseUser or showUser. When the list cannot be read, the header still shows and the failure is
// reported in the update command's wording.
void UserForm::LoadUsers(const QString& name)
{
    const Result<QStringList> names = admin_.listUsers();
    // shown_ is cleared here so no command acts on the account that was shown before.
    shown_ = UserRecord();
    quiet_ = true;
    for (QCheckBox* b : boxes_)
        b->setChecked(false);
    quiet_ = false;
    fullName_->clear();
    combo_->clear();
    combo_->addItem(kHeaderEntry);
    combo_->addItems(names.valueOr({}));
    if (!names) {
        UserOutcome failed;
        failed.kind = UserOutcome::Failed;
        failed.error = names.error();
        ui::ShowShortMessage(UserOutcomeMessage(failed, QString(), kUpdate), 1, 1);
    }
    if (name.isEmpty()) {
        combo_->setCurrentIndex(0);
        assignAccess(0);
        return;
    }
    // The index starts at -1 so that a name missing from the list leaves nothing chosen. Names are
    // matched without regard to case, and the commands are offered either way.
    combo_->setCurrentIndex(-1);
    for (int i = 1; i < combo_->count(); ++i)
        if (combo_->itemText(i).toUpper() == name.toUpper()) {
            combo_->setCurrentIndex(i);
            break;
        }
    assignAccess(1);
}

// opts 0 is the no-user state: only create and its F1 label show, every box is disabled, the
// branch line is reset and the legend is hidden. opts 1 shows all four commands and enables each
// box, except a lockable one (letters M, O, P) that CanGrant refuses to this operator. Such a box
// gets " *", which the legend explains.
void UserForm::assignAccess(int opts)
{
    buttons_[0]->show();
    for (int i = 1; i < 4; ++i)
        buttons_[size_t(i)]->setVisible(opts == 1);
    for (int i = 0; i < 4; ++i)
        keyLabs_[size_t(i)]->setVisible(!buttons_[size_t(i)]->isHidden());
    if (opts == 0) {
        branch_->setText(QStringLiteral("Vantoro Corp."));
        ui::SetColors(branch_, {}, Qt::white);
        otherBranch_->hide();
    }
    for (int i = 0; i < 16; ++i) {
        QCheckBox* b = boxes_[size_t(i)];
        const bool lockable = i == 12 || i == 14 || i == 15;
        const bool free = !lockable || CanGrant(letterOf(i), opLetters_, CG().MasterLoggedIn);
        b->setEnabled(opts == 1 && free);
        b->setText(QString::fromLatin1(kBoxCaptions[i]) + (lockable && !free ? QStringLiteral(" *") : QString()));
    }
    legend_->setVisible(opts == 1);
}

void UserForm::setBox(int i, bool on)
{
    // quiet_ is raised around the change; it is the flag boxClicked checks first.
    quiet_ = true;
    boxes_[size_t(i)]->setChecked(on);
    quiet_ = false;
}

void UserForm::chooseUser()
{
    if (loading_ && !property("byHand").toBool())
        return;
    const QString name = selectedName();
    UserRecord rec;
    UserOutcome o;
    o.kind = UserOutcome::NotFound;
    // An empty name keeps the NotFound outcome, so the fields are cleared into the no-user state.
    // Only a failed read is reported; a user not found is not.
    if (!name.isEmpty())
        o = admin_.loadUser(name, rec);
    showUser(rec, o.kind == UserOutcome::Done);
    if (o.kind == UserOutcome::Failed)
        show(o, name, kUpdate);
}

void UserForm::showUser(const UserRecord& rec, bool loaded)
{
    ui::UnmarkKeptUnder(this);  // what was kept belongs to the user shown before
    quiet_ = true;
    for (QCheckBox* b : boxes_)
        b->setChecked(false);
    quiet_ = false;
    superUser_->hide();
    shown_ = rec;
    fullName_->setText(rec.fullName);
    ui::ShowFromStart(fullName_);
    branch_->setText(QStringLiteral("Vantoro Corp."));
    if (!loaded) {
        assignAccess(0);
        return;
    }
    branch_->setText(rec.branch);
    // A branch other than the operator's is shown in the highlight colour, together with the
    // other-branch notice.
    const bool other = rec.branch != G().BranchCode;
    ui::SetColors(branch_, {}, other ? ui::Bgr(0xFFFF) : QColor(Qt::white));
    otherBranch_->setVisible(other);
    assignAccess(1);
    for (int i = 0; i < 16; ++i)
        setBox(i, rec.letters.contains(letterOf(i), Qt::CaseSensitive));
    superUser_->setVisible(boxes_[15]->isChecked());
}

// Keeps the hierarchy between the boxes. Ticking box 15 ticks all of 0 to 14; ticking 14 ticks 0
// to 13. While 15 is ticked, any other box the user unticks is ticked again. Unticking 15 only
// hides the banner and leaves the other boxes as they are.
void UserForm::boxClicked(int i)
{
    if (quiet_)
        return;
    QCheckBox* p = boxes_[15];
    QCheckBox* o = boxes_[14];
    if (i == 15) {
        if (p->isChecked()) {
            for (int k = 0; k < 15; ++k)
                setBox(k, true);
            superUser_->show();
        } else {
            superUser_->hide();
        }
    } else if (i == 14) {
        if (o->isChecked()) {
            for (int k = 0; k < 14; ++k)
                setBox(k, true);
        } else if (p->isChecked()) {
            setBox(14, true);
            superUser_->show();
        } else {
            superUser_->hide();
        }
    } else {
        superUser_->hide();
        if (p->isChecked()) {
            setBox(i, true);
            superUser_->show();
        }
    }
}

QString UserForm::checkedLetters() const
{
    // Letters come out in box order, so boxes 0, 1 and 12 give "ABM".
    QString l;
    for (int i = 0; i < 16; ++i)
        if (boxes_[size_t(i)]->isChecked())
            l += letterOf(i);
    return l;
}

bool UserForm::commandVisible(int i) const
{
    // A command counts only when its button is both shown and enabled, so F-keys cannot run a
    // command whose button is hidden.
    return !buttons_[size_t(i)]->isHidden() && buttons_[size_t(i)]->isEnabled();
}

bool UserForm::superUserShown() const
{
    return !superUser_->isHidden();
}

bool UserForm::otherBranchShown() const
{
    return !otherBranch_->isHidden();
}

QString UserForm::branchLine() const
{
    return branch_->text();
}

void UserForm::show(const UserOutcome& o, const QString& name, int command)
{
    const QString text = UserOutcomeMessage(o, name, command);
    // An outcome with no message text shows nothing.
    if (!text.isEmpty())
        ui::ShowShortMessage(text, 1, 1);
}

void UserForm::refuse(const UserOutcome& o, const QString& name, int command)
{
    // Only a Stale outcome reloads. Every other refusal just shows its message and leaves the
    // fields as the user left them.
    if (o.kind != UserOutcome::Stale) {
        show(o, name, command);
        return;
    }
    // What the user typed and ticked, against the account as it was shown.
    const UserRecord was = shown_;
    const QString typedName = fullName_->text();
    std::array<bool, 16> ticked{};
    bool changed = typedName != was.fullName;
    for (int i = 0; i < 16; ++i) {
        ticked[size_t(i)] = boxes_[size_t(i)]->isChecked();
        changed = changed || ticked[size_t(i)] != was.letters.contains(letterOf(i), Qt::CaseSensitive);
    }
    // The account as the refusing write read it again: gone, the window shows no user (B's
    // account under the same name is another one, chosen by hand if wanted).
    loading_ = true;
    LoadUsers(o.stored ? o.stored->name : QString());
    loading_ = false;
    if (o.stored)
        showUser(*o.stored, o.stored->hasCredentials);
    const QString message = UserOutcomeMessage(o, name, command);
    // When no stored account came back, LoadUsers has emptied shown_, so its name is empty. The
    // typed values then cannot be kept on screen and are offered as text instead.
    if (shown_.name.isEmpty() || !shown_.hasCredentials) {
        if (!changed) {
            ui::ShowShortMessage(message, 1, 1);
            return;
        }
        QStringList granted;
        for (int i = 0; i < 16; ++i)
            if (ticked[size_t(i)])
                granted << QString::fromLatin1(kBoxCaptions[i]);
        ui::OfferKeptText(message, QStringLiteral("Username: ") + name + QStringLiteral("\nFull Name: ") + typedName +
                                       QStringLiteral("\nGranted Access: ") + granted.join(QStringLiteral(", ")),
                          this);
        return;
    }
    // The account as it is now, with what the user changed on it kept over it.
    if (typedName != was.fullName)
        ui::KeepTyped(fullName_, typedName, shown_.fullName);
    quiet_ = true;
    // Only boxes whose tick differs from the account as it was first shown are kept, each against
    // its tick as stored now.
    for (int i = 0; i < 16; ++i)
        if (ticked[size_t(i)] != was.letters.contains(letterOf(i), Qt::CaseSensitive))
            ui::KeepChecked(boxes_[size_t(i)], ticked[size_t(i)], shown_.letters.contains(letterOf(i), Qt::CaseSensitive));
    quiet_ = false;
    superUser_->setVisible(boxes_[15]->isChecked());
    // The kept-input sentence is added only when the user had changed something.
    ui::ShowShortMessage(message + (changed ? QStringLiteral("\n") + ui::KeptInputSentence() : QString()), 1, 1);
}

void UserForm::command(int i)
{
    // F-keys reach here too, and a hidden or disabled command does nothing.
    if (!commandVisible(i))
        return;
    switch (i) {
    case 0: createUser(); break;
    case 1: updateUser(); break;
    case 2: deleteUser(); break;
    case 3: resetUser(); break;
    default: break;
    }
}

void UserForm::createUser()
{
    // The header is selected first, so no account stays chosen while a name is asked for.
    combo_->setCurrentIndex(0);
    for (;;) {
        QString typed;
        if (!boxes::InputBox(CreatePrompt(G().BranchCode), typed, this) || CleanText(typed).isEmpty())
            return;
        const UserOutcome o = admin_.create(op(), typed);
        if (o.kind != UserOutcome::Done) {
            show(o, o.name, kCreate);
            // Outcomes about the name itself ask for a name again. Any other refusal ends the
            // command, as does a cancel or an empty name.
            const bool askAgain = o.kind == UserOutcome::BadLength || o.kind == UserOutcome::MasterName ||
                                  o.kind == UserOutcome::RobotName || o.kind == UserOutcome::NameTaken ||
                                  o.kind == UserOutcome::HashTaken;
            if (askAgain)
                continue;
            return;
        }
        ShowPasswordNotice(CreatedNotice(o.name, o.temporaryPassword), this);
        // The new user is selected in the rebuilt list. loading_ is already cleared when
        // chooseUser runs, so it loads the account.
        loading_ = true;
        LoadUsers(o.name);
        loading_ = false;
        chooseUser();
        fullName_->setFocus();
        ui::ShowFromStart(fullName_);
        return;
    }
}

void UserForm::updateUser()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    const UserOutcome may = admin_.mayUpdate(op(), shown_);
    if (may.kind != UserOutcome::Done) {
        refuse(may, name, kUpdate);
        return;
    }
    // An account of another branch takes an explicit yes, with No as the default answer.
    if (otherBranchShown() && !boxes::Question(UpdateOtherBranchQuestion(name, may.branch), boxes::Default::No, this))
        return;
    // Writes the typed full name and the letters of the ticked boxes over the account as it was
    // shown.
    const UserOutcome o = admin_.update(op(), shown_, fullName_->text(), checkedLetters());
    if (o.kind != UserOutcome::Done) {
        refuse(o, name, kUpdate);
        return;
    }
    // Any kept-input marks are dropped once the write succeeds.
    ui::UnmarkKeptUnder(this);
    if (o.stored)
        shown_ = *o.stored;  // the window shows him as stored: later commands act on that
    ui::ShowShortMessage(UpdatedMessage(name), 1, 1);
}

void UserForm::deleteUser()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    const UserOutcome may = admin_.mayDelete(op(), shown_);
    if (may.kind != UserOutcome::Done) {
        refuse(may, name, kDelete);
        return;
    }
    // Any answer but 1 leaves the account untouched.
    if (ui::ShowShortMessage(DeleteQuestion(name), 2, 2) != 1)
        return;
    const UserOutcome o = admin_.remove(op(), shown_);
    if (o.kind != UserOutcome::Done) {
        refuse(o, name, kDelete);
        return;
    }
    boxes::Information(DeletedNotice(name), this);
    loading_ = true;
    // The deleted name is gone from the list, so the form returns to the header and the no-user
    // state.
    LoadUsers(QString());
    loading_ = false;
}

void UserForm::resetUser()
{
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    const UserOutcome may = admin_.mayReset(op(), shown_);
    if (may.kind != UserOutcome::Done) {
        refuse(may, name, kReset);
        return;
    }
    // The question names the account's branch and says whether it is other than the operator's.
    if (ui::ShowShortMessage(ResetQuestion(name, may.branch, may.branch != G().BranchCode), 2, 2) != 1)
        return;
    const UserOutcome o = admin_.reset(op(), shown_);
    if (o.kind != UserOutcome::Done) {
        refuse(o, name, kReset);
        return;
    }
    if (o.stored)
        shown_ = *o.stored;  // his new password's string: later commands act on him as he is now
    ShowPasswordNotice(ResetNotice(name, o.temporaryPassword), this);
}

bool UserForm::previewKey(QKeyEvent* e)
{
    // Unmodified F1 to F4 map to commands 0 to 3; for example, F3 gives 2, which is delete. The
    // key is consumed even when the command is not offered.
    if (e->modifiers() == Qt::NoModifier && e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F4) {
        command(e->key() - Qt::Key_F1);
        return true;
    }
    return false;
}

bool UserForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Return and Enter move focus between the combo and the full-name field, either way,
        // instead of reaching those widgets.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == combo_) {
                fullName_->setFocus();
                return true;
            }
            if (watched == fullName_) {
                combo_->setFocus();
                return true;
            }
        }
    }
    // Entering a button shows its caption in the highlight colour, and leaving restores the hint
    // in white. The event still goes on to the base filter.
    for (int i = 0; i < 4; ++i) {
        if (watched == buttons_[size_t(i)] && event->type() == QEvent::Enter) {
            hoverCaption_->setText(QString::fromLatin1(kCommandCaptions[i]));
            ui::SetColors(hoverCaption_, {}, ui::Bgr(0xFFFF));
        } else if (watched == buttons_[size_t(i)] && event->type() == QEvent::Leave) {
            hoverCaption_->setText(QStringLiteral("Hover your mouse at any icon to see its function..."));
            ui::SetColors(hoverCaption_, {}, Qt::white);
        }
    }
    return PopupForm::eventFilter(watched, event);
}

// ---- MyUserForm ---------------------------------------------------------------------------

MyUserForm::MyUserForm(QWidget* parent) : PopupForm(QStringLiteral("MyUserForm"), parent)
{
    setKeyPreview(true);
    setIgnoreKeysWhileSliding(true);
    setColorKey(QStringLiteral("MyUserForm"), 0x8000);
    setSizeTwips(7200, 4600);
    addTitleBar(QStringLiteral("Password Editor  "));
    auto* sel = label(this, QStringLiteral("Current User: ") + G().CurrentUser, 10);
    ui::SetColors(sel, {}, ui::Bgr(0xFFFF));
    placeTwips(sel, 240, 660, 6600, 330);
    static const char* captions[3] = {"&Type Current Password", "Type &New Password", "&Confirm New Password"};
    // The three password fields are stacked 1020 twips apart, each with its caption 300 twips
    // above it. Input is hidden and limited to 20 characters.
    for (int i = 0; i < 3; ++i) {
        auto* l = label(this, QString::fromLatin1(captions[i]));
        placeTwips(l, 2040, 1140 + i * 1020, 4800, 300);
        auto* f = new QLineEdit(this);
        f->setEchoMode(QLineEdit::Password);
        f->setMaxLength(20);
        ui::SetFont(f, 12, true);
        placeTwips(f, 2040, 1440 + i * 1020, 4800, 420);
        l->setBuddy(f);
        watchField(f);
        f->installEventFilter(this);
        fields_[size_t(i)] = f;
    }
    apply_ = new QToolButton(this);
    apply_->setIcon(ui::ThemeIcon(QStringLiteral("dialog-password")));
    apply_->setIconSize(QSize(ui::Px(900), ui::Px(900)));
    apply_->setToolTip(QStringLiteral("F2 = Apply Changes"));
    placeTwips(apply_, 300, 1380, 1260, 1260);
    connect(apply_, &QToolButton::clicked, this, &MyUserForm::apply);
    auto* men = label(this, QStringLiteral("F2 = Apply Changes"), 9);
    ui::SetColors(men, {}, ui::Bgr(0xFFFF));
    men->setWordWrap(true);
    men->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    placeTwips(men, 120, 2700, 1800, 600);
    loadFormLook();
    startFormAnimation(Qt::black, formColor());
}

void MyUserForm::apply()
{
    // The result message is always shown, but the fields are cleared only on success. Focus then
    // goes to the field the outcome names.
    const PasswordOutcome o = ChangeOwnPassword(G().SystemDb, G().CurrentUser, fields_[0]->text(), fields_[1]->text(),
                                                fields_[2]->text());
    ui::ShowShortMessage(PasswordMessage(o, G().CurrentUser), 1, 1);
    if (o.kind == PasswordOutcome::Changed) {
        for (QLineEdit* f : fields_)
            f->clear();
    }
    fields_[size_t(o.focus)]->setFocus();
}

void MyUserForm::swatchClicked()
{
    chooseFormColor(true);
    // Focus returns to the first field after the colour is chosen.
    fields_[0]->setFocus();
}

bool MyUserForm::previewKey(QKeyEvent* e)
{
    // Only unmodified F2 applies; any other key goes through.
    if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier) {
        apply();
        return true;
    }
    return false;
}

bool MyUserForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        for (int i = 0; i < 3; ++i) {
            if (watched != fields_[size_t(i)])
                continue;
            auto* k = static_cast<QKeyEvent*>(event);
            // Return, Enter and Down move to the next field, wrapping from field 2 to 0. Up moves
            // to the previous one, (i + 2) % 3, so field 0 goes to 2.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Down) {
                fields_[size_t((i + 1) % 3)]->setFocus();
                return true;
            }
            if (k->key() == Qt::Key_Up) {
                fields_[size_t((i + 2) % 3)]->setFocus();
                return true;
            }
        }
    }
    return PopupForm::eventFilter(watched, event);
}

}  // namespace tarn::central
