/*
 * Runs the client record form in one of two modes fixed at construction from the cashier globals:
 * adding a new client, or editing the client the chooser named. PutInfos reads the client or
 * leaves the form blank, and showLoaded fills the field edits, the picture and the name lock.
 * While the cashier works, focus events clean each field as it is left, and the form's key preview
 * moves among fields, cycles the choice fields and completes names from recorded clients.
 * saveAction cleans every field again, builds a ClientRecord and passes it to the saver, asking
 * the cashier whenever the saver wants confirmation. When the stored client changed under the
 * editor, keepTypedOver reloads him and lays only what was typed here, tracked by typedHere_ and
 * pictureChosen_, over his current values.
 */
#include "addform.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/clientfields.h"
#include "cashier/core/clients.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/settingkeys.h"
#include "framework/ui/boxes.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/savewait.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/widgets.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopeGuard>

namespace tarn::cashier {

namespace {

// Form size and field rows in twips: field i sits at kRowTop + i * kRow, so the birthdate (field
// 3) is at 620 + 3 * 440 = 1940.
constexpr long kWidth = 10200;
constexpr long kHeight = 8400;
constexpr long kRowTop = 620;
constexpr long kRow = 440;

// A field of the client form: its caption and the most characters it takes.
struct ClientField {
    const char* caption;
    int limit;
};
// Index i here is aText_[i] everywhere in the form, and record() writes the fields back in the
// same order.
const ClientField kClientFields[AddForm::kFields] = {
    {"Last Name:", 50},     {"First Name:", 50},        {"Middle Name:", 50},           {"Birthdate:", 20},
    {"Civil Status:", 10},  {"Sex:", 6},                {"Street No./Purok:", 50},      {"Barangay:", 50},
    {"Municipality/City:", 50}, {"Province:", 50},      {"Zip No./Sr. Citizen No.:", 10}, {"Contact Nos.:", 50},
    {"Req. Doctor/Company:", 50}, {"Index No.:", 7},    {"Clinic No.:", 7},             {"Account Type:", 20}};

// The fields that complete themselves from the recorded clients, and their columns.
const char* completionColumn(int field)
{
    // A field with no column (null) is never completed; the others complete by prefix from their
    // column, field 12 from the landline column.
    switch (field) {
    case 0: return "lastname";
    case 1: return "firstname";
    case 2: return "middlename";
    case 7: return "barangay";
    case 8: return "muncity";
    case 9: return "province";
    case 12: return "landline";
    default: return nullptr;
    }
}

bool choiceField(int i)
{
    // Civil status, sex and account type are read-only; they change only by Space, double-click or
    // a letter key, and the first two also by their '..' button.
    return i == 4 || i == 5 || i == 15;
}

// showLoaded picks this account type for account numbers starting with T, and cycleField toggles
// between it and CLINIC CLIENT.
const QString kTemporary = QStringLiteral("TEMPORARY ACCOUNT");
// What the editor's reads of the client wait for, said while another workstation holds the file.
const QString kClientRead = QStringLiteral("the client is read");

}  // namespace

// Draws the portrait shown when there is no picture: a head ellipse centred at 34% of the height
// with radii of 19% of each side, and a body closed over a curve whose control points sit at 62%
// of the height. A female figure gets a pink palette and a larger hair ellipse behind the head.
// For a 160 by 200 image, the head is centred at (80, 68) with radii of 30.4 by 38.
QImage Silhouette(bool female, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(female ? QColor(0xF3, 0xE0, 0xEA) : QColor(0xDD, 0xE6, 0xF0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(female ? QColor(0xB0, 0x60, 0x88) : QColor(0x40, 0x60, 0x90));
    const double w = size.width(), h = size.height();
    if (female) {
        QPainterPath hair;
        hair.addEllipse(QPointF(w / 2, h * 0.36), w * 0.26, h * 0.26);
        p.drawPath(hair);
    }
    p.setBrush(female ? QColor(0xC8, 0x80, 0xA0) : QColor(0x60, 0x80, 0xB0));
    p.drawEllipse(QPointF(w / 2, h * 0.34), w * 0.19, h * 0.19);
    QPainterPath body;
    body.moveTo(w * 0.12, h);
    body.cubicTo(w * 0.12, h * 0.62, w * 0.88, h * 0.62, w * 0.88, h);
    body.closeSubpath();
    p.drawPath(body);
    return img;
}

// build must run first, because setAutoIndicator, PutInfos and recolour all write into the labels
// and edits it creates.
AddForm::AddForm(QWidget* parent) : PopupForm(QStringLiteral("AddForm"), parent)
{
    setColorKey(QStringLiteral("AddForm"), 0x800000);
    setKeyPreview(true);
    setIgnoreKeysWhileSliding(true);
    // The mode holds for the form's life: the title, the tooltips, the account number rules and
    // which saver call is made all read adding_.
    adding_ = CG().AddMode != 0;
    build();
    setAutoIndicator(keys::AutoSearchText.get());
    loadFormLook();
    if (adding_) {
        PutInfos(true);
    } else {
        PutInfos(false);
    }
    recolour();
    startFormAnimation(Qt::black, formColor());
}

void AddForm::build()
{
    setSizeTwips(kWidth, kHeight);
    addTitleBar(adding_ ? QStringLiteral("Add New Client Record  ") : QStringLiteral("Client Records Editor  "), ui::Bgr(0xFFFF),
                adding_ ? ui::Bgr(0x800000) : ui::Bgr(0xC0));
    // Each field gets a right-aligned caption that also drags the form, and an edit limited to the
    // field's length. The birthdate edit is narrower to leave room for the Age label at x 5700.
    // textEdited fires only for the cashier's own edits, not for setText from code, so typedHere_
    // marks exactly the fields keepTypedOver must keep.
    for (int i = 0; i < kFields; ++i) {
        auto* cap = new ui::PlainLabel(QString::fromLatin1(kClientFields[i].caption), this);
        ui::SetName(cap, "Label2", i);
        placeTwips(cap, 180, kRowTop + i * kRow, 2500, 400);
        ui::SetFont(cap, 9, true);
        ui::SetColors(cap, QColor(), Qt::white);
        cap->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        addDragHandle(cap);
        auto* f = new QLineEdit(this);
        ui::SetName(f, "AText", i);
        f->setMaxLength(kClientFields[i].limit);
        ui::SetFont(f, 10, true);
        placeTwips(f, 2760, kRowTop + i * kRow, i == 3 ? 2900 : 4300, 400);
        f->installEventFilter(this);
        aText_[size_t(i)] = f;
        connect(f, &QLineEdit::textEdited, this, [this, i] { typedHere_[size_t(i)] = true; });
    }
    // The number and these choice fields can't be typed into; their values come from cycleField
    // and ChoiceKey.
    for (int i : {4, 5, 14, 15})
        aText_[size_t(i)]->setReadOnly(true);
    age_ = new ui::PlainLabel(this);
    ui::SetName(age_, "AgeText");
    placeTwips(age_, 6220, kRowTop + 3 * kRow, 840, 400);
    ui::SetFont(age_, 10, true);
    age_->setAlignment(Qt::AlignCenter);
    age_->setAutoFillBackground(true);
    auto* ageCap = new ui::PlainLabel(QStringLiteral("Age:"), this);
    placeTwips(ageCap, 5700, kRowTop + 3 * kRow, 520, 400);
    ui::SetFont(ageCap, 9, true);
    ui::SetColors(ageCap, QColor(), Qt::white);
    // The '..' buttons take no focus, so a click first moves focus to its field, running the leave
    // and enter handling, and then cycles it. The account type has no button.
    const int buttonFields[] = {4, 5, 14};
    for (int b = 0; b < 3; ++b) {
        auto* dots = new QPushButton(QStringLiteral(".."), this);
        ui::SetName(dots, "ButCap", b);
        placeTwips(dots, 7080, kRowTop + buttonFields[b] * kRow, 380, 400);
        dots->setFocusPolicy(Qt::NoFocus);
        const int f = buttonFields[b];
        connect(dots, &QPushButton::clicked, this, [this, f] {
            aText_[size_t(f)]->setFocus();
            cycleField(f);
        });
    }

    pPic_ = new ui::PlainLabel(this);
    ui::SetName(pPic_, "PPic");
    placeTwips(pPic_, 7620, kRowTop, 2400, 2900);
    pPic_->setFrameShape(QFrame::Box);
    pPic_->setScaledContents(true);
    pPic_->setCursor(Qt::PointingHandCursor);
    pPic_->setToolTip(QStringLiteral("Paste New\nPicture..."));
    pPic_->installEventFilter(this);
    // Hidden until showLoaded finds the account locked by saver_.LockEdits.
    lockPic_ = new ui::PlainLabel(QStringLiteral("NAMES LOCKED"), this);
    ui::SetName(lockPic_, "LockPic");
    placeTwips(lockPic_, 7620, kRowTop + 3600, 2400, 420);
    ui::SetFont(lockPic_, 10, true);
    ui::SetColors(lockPic_, ui::Bgr(0xC0), Qt::white);
    lockPic_->setAutoFillBackground(true);
    lockPic_->setAlignment(Qt::AlignCenter);
    lockPic_->setToolTip(QStringLiteral("Names are locked: the client has a discharged clinic case."));
    lockPic_->hide();
    const char* caps[2] = {"F1  Picture", "F2  Save"};
    for (int b = 0; b < 2; ++b) {
        auto* p = new QPushButton(QString::fromLatin1(caps[b]), this);
        ui::SetName(p, "PersonPics", b);
        placeTwips(p, 7620 + b * 1220, kRowTop + 3000, 1180, 520);
        ui::SetFont(p, 9, true);
        p->setFocusPolicy(Qt::NoFocus);
        personPics_[b] = p;
    }
    personPics_[0]->setToolTip(QStringLiteral("Paste New\nPicture..."));
    personPics_[1]->setToolTip(adding_ ? QStringLiteral("Save New Record\nEntry and Open\nCashier's POS...")
                                       : QStringLiteral("Save/Apply\nChanges..."));
    connect(personPics_[0], &QPushButton::clicked, this, [this] { pictureAction(); });
    connect(personPics_[1], &QPushButton::clicked, this, [this] { saveAction(); });

    autoSearchBox_ = new ui::PlainLabel(this);
    ui::SetName(autoSearchBox_, "Label4");
    // Placed one row below the last field. Clicking either the box or its caption toggles auto
    // search through eventFilter.
    placeTwips(autoSearchBox_, 180, kRowTop + kFields * kRow + 60, 360, 360);
    ui::SetFont(autoSearchBox_, 11, true);
    ui::SetColors(autoSearchBox_, QColor(), Qt::yellow);
    autoSearchBox_->setCursor(Qt::PointingHandCursor);
    autoSearchBox_->installEventFilter(this);
    autoSearchCaption_ = new ui::PlainLabel(this);
    ui::SetName(autoSearchCaption_, "Label5");
    placeTwips(autoSearchCaption_, 560, kRowTop + kFields * kRow + 60, 5000, 360);
    ui::SetFont(autoSearchCaption_, 8);
    ui::SetColors(autoSearchCaption_, QColor(), Qt::white);
    autoSearchCaption_->installEventFilter(this);
}

// Stores the flag that autoComplete reads and shows it. Storing it in the settings is left to
// eventFilter.
void AddForm::setAutoIndicator(bool on)
{
    autoSearch_ = on;
    autoSearchBox_->setText(on ? QStringLiteral("\u2714") : QStringLiteral("\u2610"));
    autoSearchCaption_->setText(on ? QStringLiteral("<- Click to Disable Auto Search Text...") : QStringLiteral("<- Click to Enable Auto Search Text..."));
}

void AddForm::recolour()
{
    const QColor back = formColor();
    // Text is black only on a white form and white otherwise; leaveField uses the same rule when
    // it removes the highlight.
    const QColor fore = back == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    for (QLineEdit* f : aText_)
        ui::SetColors(f, back, fore);
    ui::SetColors(age_, back, fore);
    // The colours just set cover a kept field's mark.
    for (QLineEdit* f : aText_)
        ui::ShowKeptLook(f);
}

void AddForm::showSilhouette()
{
    // picture_ is emptied, so the silhouette is never passed to the saver as the client's picture.
    // Any sex text other than MALE draws the female figure.
    picture_.reset();
    const bool female = aText_[5]->text() != QLatin1String("MALE");
    pPic_->setPixmap(QPixmap::fromImage(Silhouette(female, QSize(ui::Px(2400), ui::Px(2900)))));
}

void AddForm::PutInfos(bool adds)
{
    loaded_.reset();
    if (!adds) {
        // Never an empty form over a client that exists: saving it would write blanks. The
        // chooser hands over the client's row as it showed him: another client may have his
        // number by now.
        const CashierGlobals& cg = CG();
        // The chooser's row is passed only while its account number is still the current one;
        // otherwise the read gets nullopt.
        const bool chosen = cg.CurrentClientShown && cg.CurrentClientShown->text(QStringLiteral("accno")) == cg.CurrentClientNo;
        // Read with the screen that opens the editor alive while another workstation holds the file.
        const Result<EditorClient> read = ui::WhileSaving<Result<EditorClient>>(parentWidget(), kClientRead, [&] {
            return ReadClientForEditor(cg.CurrentClientNo, chosen ? cg.CurrentClientShown : std::nullopt);
        });
        // A read error or a client no longer as shown leaves loaded_ empty. firstActivated later
        // reports loadProblem_ and closes the form.
        if (!read)
            loadProblem_ = read.error();
        else if (read->stale != db::AsShown::State::Same)
            loadProblem_ = ClientNotAsShownText(read->stale, cg.CurrentClientName);
        else
            loaded_ = read->row;
    }
    showLoaded();
}

void AddForm::showLoaded()
{
    // Cleared on every fill, so only edits made after this count as typed; keepTypedOver saves and
    // restores the flags around this call.
    typedHere_.fill(false);
    const QDate today = clock::Today();
    // Blank form: the birthdate is today, the age runs from today to today, the choices take their
    // defaults, the index is seven zeros, and the number is the AUTO placeholder.
    if (!loaded_) {
        for (QLineEdit* f : aText_)
            f->clear();
        aText_[3]->setText(dates::LongDate(today));
        age_->setText(GetAge(today, today));
        aText_[4]->setText(QStringLiteral("SINGLE"));
        aText_[5]->setText(QStringLiteral("MALE"));
        aText_[13]->setText(QStringLiteral("0000000"));
        aText_[14]->setText(QStringLiteral("AUTO"));
        aText_[15]->setText(kTemporary);
        storedNumber_ = QStringLiteral("AUTO");
        storedPicPath_.clear();
        locked_ = false;
        lockPic_->hide();
        showSilhouette();
        return;
    }
    // The guard runs when this path returns, after every field below has been set.
    const auto atStart = qScopeGuard([this] {
        // A long value opens at its beginning, not scrolled to its end.
        for (QLineEdit* f : aText_)
            ui::ShowFromStart(f);
    });
    const db::AsShown& r = *loaded_;
    storedNumber_ = r.text(QStringLiteral("accno"));
    const char* cols[] = {"lastname", "firstname", "middlename"};
    for (int i = 0; i < 3; ++i)
        aText_[size_t(i)]->setText(r.text(QLatin1String(cols[i])));
    const QDate birth = dates::ParseAny(r.text(QStringLiteral("birthdate")));
    // A stored birthdate that doesn't parse is shown as stored, with the age left blank.
    aText_[3]->setText(birth.isValid() ? dates::LongDate(birth) : r.text(QStringLiteral("birthdate")));
    age_->setText(birth.isValid() ? GetAge(birth, today) : QString());
    const QString civil = r.text(QStringLiteral("civilstatus"));
    aText_[4]->setText(civil.isEmpty() ? QStringLiteral("SINGLE") : civil);
    const QString sex = r.text(QStringLiteral("sex"));
    aText_[5]->setText(sex.isEmpty() ? QStringLiteral("MALE") : sex);
    const char* rest[] = {"streetno", "barangay", "muncity", "province", "zipno", "cellno", "landline", "opdindex"};
    // Fields 6 to 13 take these columns in order, so 11 is cellno, 12 landline and 13 opdindex,
    // matching record().
    for (int i = 0; i < 8; ++i)
        aText_[size_t(6 + i)]->setText(r.text(QLatin1String(rest[i])));
    aText_[14]->setText(storedNumber_);
    // The account type follows from the number: a number starting with T or t shows as temporary.
    aText_[15]->setText(storedNumber_.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) ? kTemporary
                                                                                         : QStringLiteral("CLINIC CLIENT"));
    // The picture is looked for where the account number puts it, never where the stored
    // path points.
    storedPicPath_ = saver_.picturePath(storedNumber_);
    // A missing path or file gives a null image, and the silhouette is shown instead.
    const QImage stored = storedPicPath_.isEmpty() || !QFileInfo::exists(storedPicPath_) ? QImage() : QImage(storedPicPath_);
    if (!stored.isNull()) {
        picture_ = stored;
        pPic_->setPixmap(QPixmap::fromImage(stored));
    } else {
        showSilhouette();
    }
    // A locked account makes the three name edits read-only, which also stops autoComplete on
    // them.
    locked_ = saver_.LockEdits(storedNumber_);
    lockPic_->setVisible(locked_);
    for (int i : {0, 1, 2})
        aText_[size_t(i)]->setReadOnly(locked_);
}

// A linear search over the field edits. It returns -1 for any other widget, such as the picture or
// a label, and callers use that to skip field handling.
int AddForm::indexOf(QObject* w) const
{
    for (int i = 0; i < kFields; ++i)
        if (aText_[size_t(i)] == w)
            return i;
    return -1;
}

void AddForm::firstActivated()
{
    // The load problem is shown only once the form is up, and then the form closes rather than
    // stay over a client it couldn't read.
    if (!loadProblem_.isEmpty()) {
        boxes::Warning(loadProblem_, this);
        close();
        return;
    }
    aText_[0]->setFocus();
}

void AddForm::enterField(int i)
{
    QLineEdit* f = aText_[size_t(i)];
    // While focused, the birthdate is shown in short form for editing; leaveField turns it back
    // into the long form.
    if (i == 3) {
        const QDate d = dates::ParseAny(f->text());
        if (d.isValid())
            f->setText(dates::ShortDate(d));
    }
    ui::HighlightField(f, true, formColor(), Qt::white);
}

void AddForm::leaveField(int i)
{
    QLineEdit* f = aText_[size_t(i)];
    const QColor back = formColor();
    ui::HighlightField(f, false, back, back == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white));
    QString t = f->text();
    CleanText(t);
    // An empty first or middle name becomes '.', the same value saveAction writes.
    if ((i == 1 || i == 2) && t.isEmpty())
        t = QStringLiteral(".");
    if (i == 3) {
        // The typed text is read as a date against today; the age follows it, and the field is
        // rewritten in long form.
        const QDate d = ConvertToDate(t, clock::Today());
        age_->setText(GetAge(d, clock::Today()));
        t = dates::LongDate(d);
    }
    if (i == 11 || i == 12)
        t = ConvertToFon(t);
    // Left-padded to seven characters: 42 becomes 0000042.
    if (i == 13)
        t = t.rightJustified(7, QLatin1Char('0'));
    // In edit mode the field always shows the number derived from the stored number and the
    // current account type, whatever it held before.
    if (i == 14 && !adding_)
        t = EditedAccountNumber(storedNumber_, storedNumber_, aText_[15]->text());
    // The highlight has placed the caret of a text it left as it was.
    if (t != f->text()) {
        f->setText(t);
        ui::ShowFromStart(f);
    }
}

void AddForm::cycleField(int i)
{
    QLineEdit* f = aText_[size_t(i)];
    // Cycling counts as typing, so a cycled choice survives keepTypedOver.
    typedHere_[size_t(i)] = true;
    if (i == 4) {
        f->setText(NextCivilStatus(f->text()));
    } else if (i == 5) {
        f->setText(NextSex(f->text()));
        // A stored or pasted picture stays; only the silhouette follows the sex.
        if (!picture_)
            showSilhouette();
    } else if (i == 14) {
        // In add mode the number goes back to AUTO; in edit mode it stays. Either way, the return
        // skips the selectAll below.
        if (adding_)
            f->setText(QStringLiteral("AUTO"));
        return;
    } else if (i == 15) {
        f->setText(f->text() == kTemporary ? QStringLiteral("CLINIC CLIENT") : kTemporary);
        // A number still AUTO is left for the saver to assign; any other number is derived again
        // for the new account type.
        if (aText_[14]->text() != QLatin1String("AUTO"))
            aText_[14]->setText(EditedAccountNumber(aText_[14]->text(), storedNumber_, f->text()));
    }
    f->selectAll();
}

bool AddForm::autoComplete(int i, const QString& typed)
{
    const char* column = completionColumn(i);
    if (!column || !autoSearch_ || typed == QLatin1String(" "))
        return false;
    QLineEdit* f = aText_[size_t(i)];
    if (f->isReadOnly())
        return false;
    // The prefix is the text before the selection or caret plus the key just typed: with DE before
    // the caret and L typed, the lookup is for DEL.
    const QString prefix = CleanText(f->text().left(f->selectionStart() >= 0 ? f->selectionStart() : f->cursorPosition()) + typed);
    if (prefix.isEmpty())
        return false;
    const Result<QString> completion = CompleteClientField(QLatin1String(column), prefix);
    if (!completion || completion->isEmpty())
        return false;
    const QString& found = completion.value();
    f->setText(found.left(f->maxLength()));
    typedHere_[size_t(i)] = true;
    // A negative length selects backward from the end. With DELA CRUZ found for DEL, it selects
    // the last six characters and leaves the caret after DEL, so the next key overwrites the
    // suggestion.
    f->setSelection(int(f->text().size()), int(prefix.size() - f->text().size()));
    return true;
}

bool AddForm::eventFilter(QObject* watched, QEvent* event)
{
    const int i = indexOf(watched);
    if (i >= 0) {
        if (event->type() == QEvent::FocusIn)
            enterField(i);
        else if (event->type() == QEvent::FocusOut)
            leaveField(i);
        else if (event->type() == QEvent::MouseButtonDblClick && (choiceField(i) || i == 14)) {
            cycleField(i);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == pPic_) {
            pictureAction();
            return true;
        }
        if (watched == autoSearchBox_ || watched == autoSearchCaption_) {
            setAutoIndicator(!autoSearch_);
            // Stored in the settings, so the next form opens with the same choice.
            keys::AutoSearchText.set(autoSearch_);
            return true;
        }
    }
    return PopupForm::eventFilter(watched, event);
}

// Runs before the focused widget sees the key. F1 and F2 work from anywhere; the other keys act
// only when a field edit has focus.
bool AddForm::previewKey(QKeyEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = e->key();
    if (key == Qt::Key_F1) {
        pictureAction();
        return true;
    }
    if (key == Qt::Key_F2) {
        saveAction();
        return true;
    }
    const int i = indexOf(window()->focusWidget());
    if (i < 0)
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
        // Wraps around: Down on the last field goes to field 0, and Up on field 0 goes to field
        // kFields - 1.
        aText_[size_t((i + 1) % kFields)]->setFocus();
        return true;
    }
    if (key == Qt::Key_Up) {
        aText_[size_t((i + kFields - 1) % kFields)]->setFocus();
        return true;
    }
    if (choiceField(i)) {
        if (key == Qt::Key_Space) {
            cycleField(i);
            return true;
        }
        const QString t = e->text();
        if (t.size() == 1 && t.at(0).isLetter()) {
            // A letter that ChoiceKey can't match leaves the value as it is but still reselects it
            // and eats the key.
            const QString v = ChoiceKey(i, t.at(0), aText_[size_t(i)]->text());
            if (!v.isEmpty()) {
                aText_[size_t(i)]->setText(v);
                typedHere_[size_t(i)] = true;
            }
            aText_[size_t(i)]->selectAll();
            return true;
        }
        return false;
    }
    const QString t = e->text();
    // Only a single printable character without Ctrl or Alt tries completion. A true result eats
    // the key because autoComplete has already put it into the text; the number field has no
    // column, so its keys pass on.
    if (t.size() == 1 && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return autoComplete(i, t);
    return false;
}

void AddForm::pictureAction()
{
    // Ignored while the form slides, like saveAction.
    if (sliding())
        return;
    const int a = ui::ShowMessage(ui::MessageRequest{.text = kCrLf + QStringLiteral("Click [YES] to Paste Clipboard Picture.") + kCrLf +
                                                             kCrLf + QStringLiteral("Click [NO] to Clear Current Picture."),
                                                     .layout = 3});
    // 1 pastes and 2 clears; any other answer changes nothing.
    if (a == 1) {
        const QImage img = QApplication::clipboard()->image();
        if (img.isNull()) {
            boxes::Information(QStringLiteral("There's no detected image coming from the Clipboard.") + kCrLf +
                                   QStringLiteral("Try to copy into the Clipboard again your desired picture."),
                               this);
            return;
        }
        picture_ = img;
        pictureChosen_ = true;
        pPic_->setPixmap(QPixmap::fromImage(img));
    } else if (a == 2) {
        // Clearing drops the stored path and, through showSilhouette, picture_. pictureChosen_
        // makes keepTypedOver keep this choice over the stored picture.
        storedPicPath_.clear();
        pictureChosen_ = true;
        showSilhouette();
    }
}

ClientRecord AddForm::record() const
{
    ClientRecord r;
    r.lastname = aText_[0]->text();
    r.firstname = aText_[1]->text();
    r.middlename = aText_[2]->text();
    // The birthdate is parsed again from its text, so the long form written by leaveField is read
    // back as a date.
    r.birthdate = ConvertToDate(aText_[3]->text(), clock::Today());
    r.civilstatus = aText_[4]->text();
    r.sex = aText_[5]->text();
    r.streetno = aText_[6]->text();
    r.barangay = aText_[7]->text();
    r.muncity = aText_[8]->text();
    r.province = aText_[9]->text();
    r.zipno = aText_[10]->text();
    r.cellno = aText_[11]->text();
    r.landline = aText_[12]->text();
    r.opdindex = aText_[13]->text();
    r.accno = aText_[14]->text();
    r.accountType = aText_[15]->text();
    return r;
}

void AddForm::saveAction()
{
    if (sliding())
        return;
    CashierGlobals& cg = CG();
    // A last name ending in CANCELLED, in any case after trimming, is refused in both modes.
    if (aText_[0]->text().trimmed().right(9).toUpper() == QLatin1String("CANCELLED")) {
        ui::ShowMessage(kCrLf + (adding_ ? QStringLiteral("CANCELLED is a reserved word. You can not use it as Lastnames. Re-check entries.")
                                         : QStringLiteral("Record is already CANCELLED. Editing is not allowed anymore.")));
        aText_[0]->setFocus();
        return;
    }
    // leaveField's cleaning is repeated for every field, because F2 saves without leaving the
    // focused field. setText here doesn't mark the fields as typed.
    for (QLineEdit* f : aText_)
        f->setText(CleanText(f->text()).toUpper());
    for (int i : {1, 2})
        if (aText_[size_t(i)]->text().isEmpty())
            aText_[size_t(i)]->setText(QStringLiteral("."));
    const QDate birth = ConvertToDate(aText_[3]->text(), clock::Today());
    age_->setText(GetAge(birth, clock::Today()));
    aText_[3]->setText(dates::LongDate(birth));
    aText_[13]->setText(aText_[13]->text().rightJustified(7, QLatin1Char('0')));
    if (!adding_)
        aText_[14]->setText(EditedAccountNumber(aText_[14]->text(), storedNumber_, aText_[15]->text()));

    const ClientRecord rec = record();
    const QString user = G().CurrentUser;
    ClientSaveOutcome o;
    const QString currentName = cg.SavedClientName;
    for (bool confirmed = false;;) {
        o = ui::WhileSaving<ClientSaveOutcome>(this, QStringLiteral("the client is saved"), [&] {
            // Add mode saves a new client. Editing updates against the row as shown when there is
            // one, and otherwise by stored number and the client name in the globals.
            return adding_   ? saver_.SaveNewPatient(rec, user, confirmed, picture_)
                   : loaded_ ? saver_.UpdateOldPatient(*loaded_, rec, user, confirmed, picture_)
                             : saver_.UpdateOldPatient(storedNumber_, currentName, rec, user, confirmed, picture_);
        });
        if (o.status != ClientSaveOutcome::NeedsConfirmation)
            break;
        const int a = ui::ShowMessage(ui::MessageRequest{.text = o.message, .layout = 2, .defaultButton = 2});
        // Answer 2 abandons the save; any other answer repeats it with confirmed set.
        if (a == 2) {
            aText_[0]->setFocus();
            return;
        }
        confirmed = true;
    }
    if (o.status == ClientSaveOutcome::Stale) {
        // Nothing was saved. The client is shown as he is now with what was typed kept over
        // him; gone, what was typed is offered for copying before the editor closes.
        const Result<std::optional<db::AsShown>> now =
            ui::WhileSaving<Result<std::optional<db::AsShown>>>(this, kClientRead, [&] { return ReadClientAsNow(*loaded_); });
        // Only a client who changed and still exists is reloaded under what was typed. A client
        // who is gone, or a failed read, closes the editor after the typed text is offered.
        if (o.stale == db::AsShown::State::Changed && now && now->has_value()) {
            ui::ShowMessage(kCrLf + o.message + kCrLf + kCrLf + ui::KeptInputSentence());
            keepTypedOver(*now.value());
            return;
        }
        if (!now)
            boxes::Warning(now.error(), this);
        ui::OfferKeptText(o.message, typedText(), this);
        // Cleared so that no saved client is reported to the screen that opened the editor.
        cg.SavedClientName.clear();
        close();
        return;
    }
    if (o.status == ClientSaveOutcome::Saved) {
        // The globals record the saved client for the screen that opened the editor, and the name
        // also makes the form close below.
        cg.SavedClientName = o.displayName;
        cg.SavedClientNo = o.accno;
        if (!o.message.isEmpty())
            boxes::Warning(o.message, this);
    } else {
        ui::ShowMessage(o.message);
        // A taken number moves focus to the number field; any other refusal moves it to the last
        // name.
        aText_[o.status == ClientSaveOutcome::NumberTaken ? 14 : 0]->setFocus();
        // Nothing was stored (another workstation held a file past the wait, or a file could not
        // be written): the editor stays open with what was typed, for the save to be tried again.
        if (o.status == ClientSaveOutcome::Failed)
            return;
    }
    // Reached for Saved and for the other statuses besides Failed and Stale. The form closes only
    // when a client name is recorded in the globals.
    if (!cg.SavedClientName.isEmpty())
        close();
}

void AddForm::keepTypedOver(const db::AsShown& now)
{
    // The field being typed in is left first, so that its text is cleaned and its highlight
    // is not taken for its own look.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    std::array<QString, kFields> typed;
    for (int i = 0; i < kFields; ++i)
        typed[size_t(i)] = aText_[size_t(i)]->text();
    // Kept aside because showLoaded clears the flags and replaces picture_.
    const std::array<bool, kFields> typedHere = typedHere_;
    const std::optional<QImage> typedPicture = picture_;
    loaded_ = now;
    showLoaded();
    // The fields get their plain colours again before KeepTyped marks them.
    recolour();
    typedHere_ = typedHere;
    // What was typed or chosen here goes over the client as he is now; the other fields show
    // him as he is now.
    std::array<QString, kFields> storedNow;
    for (int i = 0; i < kFields; ++i) {
        storedNow[size_t(i)] = aText_[size_t(i)]->text();
        // The number is skipped here and handled below.
        if (typedHere_[size_t(i)] && i != 14)
            ui::KeepTyped(aText_[size_t(i)], typed[size_t(i)], storedNow[size_t(i)]);
    }
    // The number is the one stored now under the account type kept.
    if (typedHere_[15])
        ui::KeepTyped(aText_[14], EditedAccountNumber(storedNumber_, storedNumber_, aText_[15]->text()),
                      storedNow[14]);
    if (typedHere_[3])
        age_->setText(GetAge(ConvertToDate(aText_[3]->text(), clock::Today()), clock::Today()));
    // The picture typed here wins only if the cashier pasted or cleared one; otherwise the current
    // stored picture stays.
    if (pictureChosen_) {
        picture_ = typedPicture;
        if (picture_)
            pPic_->setPixmap(QPixmap::fromImage(*picture_));
        else
            showSilhouette();
    }
    aText_[0]->setFocus();
}

// One line per field, caption then value, for the cashier to copy when the editor can't keep the
// typing.
QString AddForm::typedText() const
{
    QStringList lines;
    for (int i = 0; i < kFields; ++i)
        lines << QString::fromLatin1(kClientFields[i].caption) + QLatin1Char(' ') + aText_[size_t(i)]->text();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tarn::cashier
