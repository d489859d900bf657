/*
 * Supervisor login pop-up. GoodPass checks the credentials and builds both the rights and a text
 * of the user's branch access, SuperGranted decides whether those rights open a supervisor mode,
 * and SuperModeInfo gives the window's title, user label and explanation for a mode. SuperForm
 * takes G().SupervisorMode when built and sets it to -1; only a granted login writes the mode back
 * before closing, so a caller reads -1 after a cancel or a refusal. A login is tried by F5, Enter
 * in the password box, or a click on the picture or on menLab.
 */
#include "superform.h"

#include "framework/branches.h"
#include "framework/credentials.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/widgets.h"
#include "interbranch.h"
#include "look.h"
#include "msgbox.h"
#include "framework/ui/boxes.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace tarn::ui {

// Returns "SAFEMODE" on a database failure, empty on a failed login, else the access text; rights
// are reset first so a failed call leaves none set.
QString GoodPass(const QString& user, const QString& password, SuperRights& rights)
{
    rights = SuperRights();
    const Globals& g = G();
    const LoginResult login = CheckLogin(g.SystemDb, user, password);
    if (login.status == LoginResult::DbFailure)
        return QStringLiteral("SAFEMODE");
    if (login.status != LoginResult::Ok)
        return QString();

    // A right counts at the logged-in branch only, and only when that branch is a real one:
    // a code the branch chooser made up (its placeholder) grants nothing.
    bool atBranch = login.branch.toUpper() == g.BranchCode.toUpper();
    if (atBranch) {
        // A failed branch lookup counts as a database failure, like a failed login check.
        const Result<bool> known = BranchExists(g.SystemDb, g.BranchCode);
        if (!known)
            return QStringLiteral("SAFEMODE");
        atBranch = known.value();
    }

    struct Letter {
        const char* letter;
        const char* name;
        // A pointer to member, so one table sets the rights and builds the text in the same order.
        bool SuperRights::*flag;
    };
    static const Letter order[] = {{"A", "Secretary", &SuperRights::secretary}, {"B", "Billing", &SuperRights::billing},
                                   {"D", "Cashier", &SuperRights::cashier},     {"O", "Admin", &SuperRights::admin},
                                   {"L", "Library", &SuperRights::library},     {"G", "Disbursement", &SuperRights::disbursement}};
    QString text;
    for (const Letter& l : order) {
        if (GetAccess(login.letters, QString::fromLatin1(l.letter)) == 0)
            continue;
        // Away from the branch the names are still listed but no right is set, so the refusal box
        // shows what the user holds.
        if (atBranch)
            rights.*(l.flag) = true;
        // Letters A and O, for example, give "BR1 - Secretary, Admin": the branch once, then each
        // name in table order.
        text += text.isEmpty() ? login.branch + QStringLiteral(" - ") + QString::fromLatin1(l.name)
                               : QStringLiteral(", ") + QString::fromLatin1(l.name);
    }
    // No letter granted gives this text with every right left false.
    if (text.isEmpty())
        text = login.branch + QStringLiteral(" - Cashier Only");
    return text;
}

// Admin opens every mode; mode 1 or 2 also opens with billing, 9 and 100 to 102 with library, and
// an unlisted mode such as 7 only with admin.
bool SuperGranted(int mode, const SuperRights& r)
{
    switch (mode) {
    case 0: return r.admin || r.cashier;
    case 1:
    case 2: return r.admin || r.billing;
    case 5:
    case 6: return r.admin || r.secretary;
    case 9:
    case 100:
    case 101:
    case 102: return r.library || r.admin;
    default: return r.admin;
    }
}

SuperModeText SuperModeInfo(int mode)
{
    const Globals& g = G();
    const QString nl = QStringLiteral("\n");
    const QString ending = nl + nl + QStringLiteral("Enter the right User") + nl + QStringLiteral("and Password for this.");
    const QString hello = QStringLiteral("Hello ") + g.CurrentUser + QStringLiteral(".") + nl + nl;
    // The caption only when the mode indexes SideMenuCaptions; a negative or too large mode gives
    // an empty caption.
    const QString caption = mode >= 0 && mode < g.SideMenuCaptions.size() ? g.SideMenuCaptions[mode] : QString();
    const QString menuText =
        hello + QStringLiteral("You clicked the") + nl + QStringLiteral("Supervisor Menu:") + nl + nl + caption + ending;
    auto libraryText = [&](const QString& library) {
        return hello + QStringLiteral("You are trying to open") + nl + QStringLiteral("the Library Editor for:") + nl + nl +
               library + ending;
    };
    const QString libTitle = QStringLiteral("Admin or Data Library Login  ");
    const QString libLabel = QStringLiteral("&Username (Admin or Data Library Access)");
    // Modes are grouped as in SuperGranted, so the title and label name the access that grants
    // that mode.
    switch (mode) {
    case 0:
        return {QStringLiteral("Admin or Cashier Login  "), QStringLiteral("&Username (Admin or Cashier Access)"), menuText};
    case 1:
    case 2:
        return {QStringLiteral("Admin or Billing Login  "), QStringLiteral("&Username (Admin or Billing Access)"), menuText};
    case 5:
    case 6:
        return {QStringLiteral("Admin or Secretary Login  "), QStringLiteral("&Username (Admin or Secretary Access)"),
                menuText};
    case 9: return {libTitle, libLabel, libraryText(QStringLiteral("All Procedures"))};
    case 100: return {libTitle, libLabel, libraryText(QStringLiteral("Laboratory Procedures"))};
    case 101: return {libTitle, libLabel, libraryText(QStringLiteral("Radiology Procedures"))};
    case 102: return {libTitle, libLabel, libraryText(QStringLiteral("Miscellaneous Charges"))};
    default: return {QStringLiteral("Administrator Login  "), QStringLiteral("&Username (Admin Access)"), menuText};
    }
}

// ---- the window --------------------------------------------------------------------------

SuperForm::SuperForm(QWidget* parent) : PopupForm(QStringLiteral("SuperForm"), parent)
{
    // Key preview lets F5 be caught from either field; keys are ignored while the window slides.
    setKeyPreview(true);
    setIgnoreKeysWhileSliding(true);
    setMouseTracking(true);
    setSizeTwips(9300, 3900);
    addTitleBar(QString());

    cButt_ = new ui::PlainLabel(this);
    SetName(cButt_, "CButts", 0);
    cButt_->setAlignment(Qt::AlignCenter);
    cButt_->setCursor(Qt::PointingHandCursor);
    placeTwips(cButt_, 420, 900, 1260, 1260);
    // Px(1260) is 84 pixels, so the picture is 76 pixels square inside the label.
    cButt_->setPixmap(LoginPicture(Px(1260) - 8));
    // Hover, press and release on the picture come to eventFilter, which draws the button frames
    // and logs in.
    cButt_->installEventFilter(this);

    menLab_ = new ui::PlainLabel(this);
    SetName(menLab_, "menLab");
    SetColors(menLab_, QColor(), Bgr(0xFFFF));
    SetFont(menLab_, 9, true);
    menLab_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    menLab_->setWordWrap(true);
    menLab_->setCursor(Qt::PointingHandCursor);
    placeTwips(menLab_, 120, 2280, 1860, 660);
    menLab_->installEventFilter(this);

    userLabel_ = new ui::PlainLabel(this);
    SetName(userLabel_, "Label2", 3);
    SetColors(userLabel_, QColor(), Qt::white);
    SetFont(userLabel_, 9, true);
    placeTwips(userLabel_, 2100, 900, 4020, 300);
    user_ = new QLineEdit(this);
    SetName(user_, "UText", 0);
    user_->setMaxLength(20);
    SetFont(user_, 12, true);
    placeTwips(user_, 2100, 1230, 3300, 420);
    userLabel_->setBuddy(user_);

    auto* passLabel = new ui::PlainLabel(QStringLiteral("&Password"), this);
    SetName(passLabel, "Label2", 6);
    SetColors(passLabel, QColor(), Qt::white);
    SetFont(passLabel, 9, true);
    placeTwips(passLabel, 2100, 1860, 3300, 300);
    pass_ = new QLineEdit(this);
    SetName(pass_, "UText", 1);
    pass_->setMaxLength(20);
    pass_->setEchoMode(QLineEdit::Password);
    SetFont(pass_, 12, true);
    placeTwips(pass_, 2100, 2190, 3300, 420);
    passLabel->setBuddy(pass_);

    tryLab_ = new ui::PlainLabel(this);
    SetName(tryLab_, "TryLab");
    tryLab_->setTextFormat(Qt::PlainText);
    tryLab_->setWordWrap(true);
    tryLab_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(tryLab_, 6300, 780, 2880, 3000);

    // watchField gives the highlight and cleaning; this form's own filter adds the Enter and arrow
    // handling.
    for (QLineEdit* f : {user_, pass_}) {
        watchField(f);
        f->installEventFilter(this);
    }
    connect(user_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The label names the user who would log in, following each keystroke.
        menLab_->setText(t.isEmpty() ? QStringLiteral("F5 = Login") : QStringLiteral("F5 = Login As ") + t);
    });
    for (QWidget* w : {static_cast<QWidget*>(tryLab_), static_cast<QWidget*>(userLabel_), static_cast<QWidget*>(passLabel)})
        addDragHandle(w);

    // Load
    menLab_->setText(QStringLiteral("F5 = Login"));
    loadFormLook();
    // Read after loadFormLook, so the text follows the loaded colour's swatch.
    SetColors(tryLab_, QColor(), ForeColor(swatch()));
    Globals& g = G();
    mode_ = g.SupervisorMode;
    // The mode is taken at once; only a granted login sets it back.
    g.SupervisorMode = -1;
    const SuperModeText t = SuperModeInfo(mode_);
    titleLabel()->setText(t.title);
    setWindowTitle(t.title.trimmed());
    userLabel_->setText(t.userLabel);
    tryLab_->setText(t.explanation);
    startFormAnimation(Qt::black, formColor());
}

QString SuperForm::GoodPass(const QString& user, const QString& password)
{
    return ui::GoodPass(user, password, rights_);
}

void SuperForm::CleanMenus()
{
    if (exitLabel())
        SetColors(exitLabel(), Bgr(0xC0), Qt::white);
    cButt_->setFrameStyle(QFrame::NoFrame);
}

void SuperForm::tryLogin()
{
    cButt_->setFrameStyle(QFrame::NoFrame);
    QString user = user_->text();
    // The check and the messages below use the texts as typed; the boxes are given the cleaned
    // ones.
    QString pass = pass_->text();
    user_->setText(CleanText(user));
    pass_->setText(CleanText(pass));
    // A username of only spaces counts as none.
    if (user.trimmed().isEmpty()) {
        ShowMessage({.text = QStringLiteral("\n\nYou must type a Username first\nbefore you can try to login."),
                     .captions = {QStringLiteral("Okay, I will type my Username now.")},
                     .buttonWidth = 5700});
        CleanMenus();
        return;
    }
    const QString result = GoodPass(user, pass);
    if (result.isEmpty()) {
        ShowMessage({.text = QStringLiteral("\nSorry ") + user +
                             QStringLiteral(".\n\nYour Username or Password\nis not recognized by the server."),
                     .captions = {QStringLiteral("Okay, I will try again.")},
                     .buttonWidth = 3800});
        // Back to the username for another try.
        user_->setFocus();
    } else if (result == QLatin1String("SAFEMODE")) {
        ShowMessage({.text = QStringLiteral("\nData Server Connection failure.\nPlease contact system administrator.\n"
                                            "Use kTul for diagnostics."),
                     .captions = {QStringLiteral("&YES")}});
    } else if (SuperGranted(mode_, rights_)) {
        // The mode handed back tells the caller the login was granted.
        G().SupervisorMode = mode_;
        // close() starts the slide-out; return skips CleanMenus for a window that is going.
        close();
        return;
    } else {
        boxes::Warning(QStringLiteral("Sorry, ") + user + QStringLiteral(".\n\nYou don't have rights for this module.") +
                           QStringLiteral("\n\nYour Assigned Branch Access:\n\n") + result,
                       this);
    }
    // After any box the picture's frame and the exit label's colours go back to rest.
    CleanMenus();
}

void SuperForm::firstActivated()
{
    user_->setFocus();
}

bool SuperForm::previewKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        // F5 is swallowed even when no login is tried, so neither field sees it.
        if (!sliding() && cButt_->isVisibleTo(this) && cButt_->isEnabled())
            tryLogin();
        return true;
    }
    return false;
}

void SuperForm::swatchClicked()
{
    chooseFormColor(true);
    // The explanation follows the new swatch colour, as in the constructor.
    SetColors(tryLab_, QColor(), ForeColor(swatch()));
    user_->setFocus();
    HighlightField(user_, true, Qt::white, Qt::black);
}

void SuperForm::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking, set in the constructor, brings plain moves here, so any move over the form
    // itself clears a hover frame left on the picture.
    CleanMenus();
    PopupForm::mouseMoveEvent(event);
}

bool SuperForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && (watched == user_ || watched == pass_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QLineEdit* other = watched == user_ ? pass_ : user_;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == user_)
                pass_->setFocus();
            else
                tryLogin();
            // Swallowed, so the box does not see Enter.
            return true;
        }
        // Up and Down both switch to the other of the two fields.
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            other->setFocus();
            return true;
        }
    }
    // The picture acts as a button: raised on hover, sunken on press, login on release.
    if (watched == cButt_) {
        if (type == QEvent::Enter)
            cButt_->setFrameStyle(QFrame::Panel | QFrame::Raised);
        else if (type == QEvent::Leave)
            cButt_->setFrameStyle(QFrame::NoFrame);
        else if (type == QEvent::MouseButtonPress)
            cButt_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        else if (type == QEvent::MouseButtonRelease) {
            tryLogin();
            return true;
        }
    }
    // A release on menLab logs in only while the picture is shown and enabled, as F5 does.
    if (watched == menLab_ && type == QEvent::MouseButtonRelease) {
        if (cButt_->isVisibleTo(this) && cButt_->isEnabled())
            tryLogin();
        return true;
    }
    // Other events go to PopupForm's handling of drags, keys and field highlighting.
    return PopupForm::eventFilter(watched, event);
}

}  // namespace tarn::ui
