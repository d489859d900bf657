/*
 * Runs the online tutorial window: a name-sorted, searchable list of topics whose item data is the
 * topic number, a Show button, and a picture area paged by two arrows. GetTutor fills the list
 * from store_. Show, or Enter through the ComboClass search, calls PutTutor, which loads that
 * topic's pages into pages_ and shows the current picture; pageStep then moves through them. A
 * user who passes isDeveloper also gets five editor buttons, and each change goes to store_, after
 * which the list is reloaded, the topic selected again and redrawn. The topic in G().TutorialNo is
 * opened once, on the first show.
 */
#include "tutorial.h"

#include "combosearch.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/ui/platformhelpers.h"
#include "framework/ui/widgets.h"
#include "look.h"
#include "framework/ui/boxes.h"
#include "platform/db.h"
#include "platform/log.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace tarn::ui {

// ---- the window --------------------------------------------------------------------------

namespace {
// Captions and theme icons of the five editor buttons; a button's index is the case that
// editorCommand runs for it.
const char* const kEditorCaptions[] = {"Add Topic", "Rename Topic", "Delete Topic", "Paste Page", "Remove Page"};
const char* const kEditorPictures[] = {"list-add", "accessories-text-editor", "edit-delete", "edit-paste",
                                       "list-remove"};
}  // namespace

TutorForm::TutorForm(const QString& serverDb, QWidget* parent)
    : PopupForm(QStringLiteral("TutorForm"), parent),
      store_(serverDb.isEmpty() ? G().TutorialDb : serverDb, files::Path(files::Db::LocalTutorial),
             G().ServerPath + QLatin1String(files::kSystemDir))
{
    setMouseTracking(true);
    addTitleBar(QStringLiteral("Online Tutorial  "));

    searchCaption_ = new ui::PlainLabel(QStringLiteral("&Search FAQs Here..."), this);
    SetName(searchCaption_, "Label2", 13);
    SetColors(searchCaption_, QColor(), Bgr(0xFFFF));
    SetFont(searchCaption_, 11, true);
    searchCaption_->setCursor(Qt::PointingHandCursor);
    searchCaption_->setToolTip(QStringLiteral("Click to copy the Tutor Message of this topic"));
    searchCaption_->installEventFilter(this);

    dCombos_ = new SortedCombo(this);
    SetName(dCombos_, "DCombos");
    dCombos_->setEditable(true);
    dCombos_->lineEdit()->setPlaceholderText(QStringLiteral("Search"));
    SetFont(dCombos_, 12, true);
    searchCaption_->setBuddy(dCombos_);
    // Every change of selection, including the clearing in GetTutor, checks again whether the
    // editor buttons may show.
    connect(dCombos_, &QComboBox::currentIndexChanged, this, [this] { updateEditor(); });

    payButtz_ = new QPushButton(ThemeIcon(QStringLiteral("go-next")), QStringLiteral("Show"), this);
    SetName(payButtz_, "PayButtz");
    payButtz_->setAutoDefault(false);
    connect(payButtz_, &QPushButton::clicked, this, [this] {
        const int n = selectedTopic();
        if (n >= 0)
            PutTutor(n);
    });

    searchImage_ = new ui::PlainLabel(this);
    SetName(searchImage_, "SearchImage");
    searchImage_->setAlignment(Qt::AlignCenter);
    searchImage_->setPixmap(ThemePixmap(QStringLiteral("help-browser"), 128));

    tutPic_ = new ui::PlainLabel(this);
    SetName(tutPic_, "TutPic");
    tutPic_->setScaledContents(true);
    tutPic_->setFrameShape(QFrame::Box);
    tutPic_->hide();

    // The page arrows are plain labels driven by eventFilter; strong focus lets them take Enter
    // and Space as well as clicks, and they stay hidden until a topic with pages is shown.
    for (int i = 0; i < 2; ++i) {
        auto* a = new ui::PlainLabel(i == 0 ? QStringLiteral("\u25C0") : QStringLiteral("\u25B6"), this);
        SetName(a, "ARLab", i);
        SetColors(a, QColor(0xF2, 0xF4, 0xF8), Bgr(0xFF0000));
        SetFont(a, 20, true);
        a->setAlignment(Qt::AlignCenter);
        a->setCursor(Qt::PointingHandCursor);
        a->setToolTip(i == 0 ? QStringLiteral("Previous Page") : QStringLiteral("Next Page"));
        a->setFocusPolicy(Qt::StrongFocus);
        a->installEventFilter(this);
        a->hide();
        arLab_[size_t(i)] = a;
    }
    pageCaption_ = new ui::PlainLabel(this);
    SetName(pageCaption_, "Label4");
    SetColors(pageCaption_, QColor(), Qt::white);
    SetFont(pageCaption_, 10, true);

    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(ThemeIcon(QString::fromLatin1(kEditorPictures[i])),
                                  QString::fromLatin1(kEditorCaptions[i]), this);
        SetName(b, "OptButt", i);
        b->setAutoDefault(false);
        b->hide();
        connect(b, &QPushButton::clicked, this, [this, i] { editorCommand(i); });
        optButt_[size_t(i)] = b;
    }

    // Load
    search_ = new ComboClass(this);
    // A sorted box is never refused.
    if (const Result<> attached = search_->setClient(dCombos_); !attached)
        qCWarning(lcUi) << attached.error();
    connect(search_, &ComboClass::entered, this, [this] {
        const int n = selectedTopic();
        if (n >= 0)
            PutTutor(n);
    });
    layoutWindow();
    FitComboList(this, dCombos_);
    GetTutor();
    loadFormLook();
    startFormAnimation(Qt::black, formColor());
}

TutorForm::~TutorForm() = default;

void TutorForm::layoutWindow()
{
    const QSize scr = ScreenTwips(this);
    // The window is three quarters of the screen wide and, before the list rows are added, has the
    // screen's proportions. On a 19200 by 10800 twip screen, w is 14400 and h is 8100 + 930 + 480
    // = 9510, under the cap of 10800 - 600 = 10200.
    const long w = std::lround(scr.width() * 0.75);
    long h = std::lround(w * (double(scr.height()) / scr.width()));
    const long payW = 1500;
    const long listTop = 600 + 330;
    const long listH = 480;
    h = std::min<long>(h + listTop + listH, scr.height() - 600);
    setSizeTwips(w, h);
    placeTwips(searchCaption_, 180, 600, w - 360 - payW, 330);
    placeTwips(dCombos_, 180, listTop, w - 360 - payW, listH);
    placeTwips(payButtz_, w - 180 - payW + 60, 600, payW - 60, 330 + listH);
    const long listBottom = listTop + listH;
    const long arrowH = 480, arrowW = 600;
    const long picLeft = 180 + 120;
    const long picTop = listBottom + 150;
    // The picture spans w - 600 and the height left after the list, the arrow row and margins; in
    // the example above that is 13800 by 7200 twips.
    const long picW = (w - 360 - payW) + payW - 240;
    const long picH = h - (listBottom + 180 + arrowH + 240);
    placeTwips(tutPic_, picLeft, picTop, picW, picH);
    tutPic_->raise();
    // The large help picture is centred, pushed 550 twips down and lowered, so the tutorial
    // picture covers it once shown.
    searchImage_->resize(Px(2400), Px(2400));
    CenterControl(this, searchImage_);
    searchImage_->move(searchImage_->x(), searchImage_->y() + Px(550));
    searchImage_->lower();
    const long arrowTop = picTop + picH + 120;
    // The arrows, each 600 wide, are centred on the picture with 300 twips between them: the
    // previous one ends 150 left of the middle, the next one starts 150 right of it.
    const long prevLeft = picLeft + picW / 2 - arrowW - 150;
    placeTwips(arLab_[0], prevLeft, arrowTop, arrowW, arrowH);
    placeTwips(arLab_[1], prevLeft + arrowW + 300, arrowTop, arrowW, arrowH);
    placeTwips(pageCaption_, w - 300 - 3000, arrowTop + 200, 3000, 300);
    pageCaption_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    long x = picLeft;
    // The editor buttons run along the arrow row from the picture's left, 1800 wide with 60 twips
    // between them.
    for (QPushButton* b : optButt_) {
        placeTwips(b, x, arrowTop, 1800, 420);
        x += 1860;
    }
    fitTitleBar();
}

bool TutorForm::isDeveloper() const
{
    const Globals& g = G();
    // Developer rights need both a fixed user-name prefix, compared in upper case, and the
    // PowerUser right.
    return g.CurrentUser.left(5).toUpper() == QLatin1String("MELVA") && g.UserRights.PowerUser;
}

int TutorForm::selectedTopic() const
{
    const int i = dCombos_->currentIndex();
    // Because the list is sorted by name, the topic number comes from the item data, not the row;
    // -1 when nothing is selected.
    return i < 0 ? -1 : dCombos_->itemData(i).toInt();
}

void TutorForm::selectTopic(int num)
{
    // A number not in the list leaves the selection as it was.
    for (int i = 0; i < dCombos_->count(); ++i) {
        if (dCombos_->itemData(i).toInt() == num) {
            dCombos_->setCurrentIndex(i);
            return;
        }
    }
}

void TutorForm::updateEditor()
{
    // shownOnce_ keeps the editor hidden until showEvent has opened any requested topic.
    const bool show = shownOnce_ && isDeveloper() && dCombos_->currentIndex() >= 0;
    for (QPushButton* b : optButt_)
        b->setVisible(show);
}

void TutorForm::GetTutor()
{
    store_.Refresh();
    dCombos_->clear();
    for (const TutorTopic& t : store_.Topics())
        dCombos_->addSorted(t.name, t.num);
    // No topic stands in the box: the placeholder shows.
    dCombos_->setCurrentIndex(-1);
    dCombos_->setEditText(QString());
}

void TutorForm::PutTutor(int topic)
{
    // shownTopic_ records whose pages pages_ holds; editorCommand checks it before removing a
    // page.
    shownTopic_ = topic;
    // Only ordinary users see the topic number in the caption: the selected topic's, or the given
    // one when nothing is selected.
    if (!isDeveloper()) {
        const int n = selectedTopic();
        searchCaption_->setText(QStringLiteral("&Search FAQs Here...  (No. ") + QString::number(n >= 0 ? n : topic) +
                         QStringLiteral(")"));
    }
    // Arrows and picture are hidden first, so a topic with no picture leaves nothing of the
    // previous topic on screen.
    for (QLabel* a : arLab_)
        a->hide();
    tutPic_->hide();
    pages_.load(store_.Pages(topic), [this](const QString& picz) { return store_.PictureExists(picz); });
    pageCaption_->setText(pages_.caption());
    if (!pages_.hasPicture()) {
        dCombos_->setFocus();
        return;
    }
    showPage();
    // The previous arrow stays hidden here; the next arrow shows and takes focus only when pages_
    // reports a next page, so Enter can page on at once.
    if (pages_.nextVisible()) {
        arLab_[1]->show();
        arLab_[1]->setFocus();
    } else {
        dCombos_->setFocus();
    }
}

void TutorForm::showPage()
{
    const QString path = store_.PicturePath(pages_.current().picz);
    tutPic_->setPixmap(QPixmap(path));
    tutPic_->show();
    tutPic_->raise();
}

void TutorForm::pageStep(int button)
{
    // Without a picture there is nothing to page. step returns whether the page moved, and the
    // arrows and caption are refreshed either way.
    if (!pages_.hasPicture())
        return;
    const bool forwards = button == 1;
    if (pages_.step(forwards ? 1 : -1))
        showPage();
    arLab_[0]->setVisible(pages_.previousVisible());
    arLab_[1]->setVisible(pages_.nextVisible());
    pageCaption_->setText(pages_.caption());
    // Focus stays on the arrow in the direction just pressed while it shows, so repeated Enter
    // keeps paging; at the end it passes to the other arrow, or to the list when neither shows.
    QWidget* first = forwards ? arLab_[1] : arLab_[0];
    QWidget* second = forwards ? arLab_[0] : arLab_[1];
    if (first->isVisibleTo(this))
        first->setFocus();
    else if (second->isVisibleTo(this))
        second->setFocus();
    else
        dCombos_->setFocus();
}

void TutorForm::copyTutorMessage()
{
    const int n = selectedTopic();
    if (n < 0)
        return;  // no topic: nothing to name
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(TutorMessage(n));
    boxes::Information(QStringLiteral("Tutor Message copied into clipboard."), this);
}

void TutorForm::editorCommand(int button)
{
    // The developer check is repeated here, apart from the buttons being hidden. Every command
    // except Add needs a selected topic.
    if (!isDeveloper())
        return;
    const int n = selectedTopic();
    if (button != 0 && n < 0)
        return;
    // A change the server refuses is told; the window goes on with what it shows.
    auto refused = [this](const QString& why) { boxes::Warning(why, this); };
    switch (button) {
    case 0: {
        QString name = QStringLiteral("<New Topic>");
        if (!boxes::InputBox(QStringLiteral("Add New Topic:"), name, this) || name.isEmpty())
            return;
        const Result<int> added = store_.AddTopic(name);
        if (!added)
            return refused(added.error());
        // GetTutor clears the selection, so after each change the topic is selected again and
        // redrawn.
        GetTutor();
        selectTopic(added.value());
        PutTutor(added.value());
        break;
    }
    case 1: {
        QString name = dCombos_->itemText(dCombos_->currentIndex());
        if (!boxes::InputBox(QStringLiteral("Change Topic To:"), name, this) || name.isEmpty())
            return;
        if (const Result<> r = store_.RenameTopic(n, name); !r)
            return refused(r.error());
        GetTutor();
        selectTopic(n);
        PutTutor(n);
        break;
    }
    case 2: {
        const QString name = dCombos_->itemText(dCombos_->currentIndex());
        if (!boxes::Question(QStringLiteral("Do you really want to Delete...\n\n") + name + QStringLiteral("?"),
                             boxes::Default::Yes, this))
            return;
        if (const Result<> r = store_.DeleteTopic(n); !r)
            return refused(r.error());
        // After a delete nothing is selected, and clearing the list hides the editor buttons
        // through currentIndexChanged; the picture, arrows and caption are reset here because
        // PutTutor is not called.
        GetTutor();
        tutPic_->hide();
        for (QLabel* a : arLab_)
            a->hide();
        searchCaption_->setText(QStringLiteral("&Search FAQs Here..."));
        break;
    }
    case 3: {
        if (!boxes::Question(QStringLiteral("Do you want to Paste Clipboard Picture to Topic?"), boxes::Default::Yes, this))
            return;
        const QImage picture = QApplication::clipboard()->image();
        if (picture.isNull()) {
            boxes::Information(QStringLiteral("There's no detected image coming from the Clipboard.\nTry to copy "
                                              "into the Clipboard again your desired picture."),
                               this);
            return;
        }
        // The pasted image shows at once, before the store is asked to keep it.
        tutPic_->setPixmap(QPixmap::fromImage(picture));
        if (const Result<QString> r = store_.PastePage(n, picture); !r)
            return refused(r.error());
        GetTutor();
        selectTopic(n);
        PutTutor(n);
        break;
    }
    case 4: {
        if (!boxes::Question(QStringLiteral("Do you really want to Remove Current Picture?"), boxes::Default::Yes, this))
            return;
        // A page is removed only when the pages shown belong to the selected topic, so another
        // topic's page order is never used; the topic is reloaded either way.
        if (pages_.hasPicture() && shownTopic_ == n)
            if (const Result<> r = store_.RemovePage(n, pages_.current().ordz); !r)
                return refused(r.error());
        GetTutor();
        selectTopic(n);
        PutTutor(n);
        break;
    }
    default: break;
    }
}

void TutorForm::CleanMenus()
{
    // Puts the exit label and the page arrows back in their resting colours, undoing hover looks;
    // mouseMoveEvent calls it on every move over the window.
    if (exitLabel())
        SetColors(exitLabel(), Bgr(0xC0), Qt::white);
    for (QLabel* a : arLab_)
        SetColors(a, QColor(0xF2, 0xF4, 0xF8), Bgr(0xFF0000));
}

void TutorForm::showEvent(QShowEvent* event)
{
    PopupForm::showEvent(event);
    if (shownOnce_)
        return;
    // The topic asked for is read once, when the window first comes up.
    shownOnce_ = true;
    // A negative TutorialNo asks for no topic, and a number not in the list opens nothing.
    const int wanted = G().TutorialNo;
    if (wanted >= 0) {
        for (int i = 0; i < dCombos_->count(); ++i) {
            if (dCombos_->itemData(i).toInt() == wanted) {
                dCombos_->setCurrentIndex(i);
                PutTutor(wanted);
                break;
            }
        }
    }
    // shownOnce_ is now set, so the editor buttons may appear.
    updateEditor();
}

void TutorForm::swatchClicked()
{
    chooseFormColor(true);
}

void TutorForm::mouseMoveEvent(QMouseEvent* event)
{
    CleanMenus();
    PopupForm::mouseMoveEvent(event);
}

bool TutorForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    for (int i = 0; i < 2; ++i) {
        if (watched != arLab_[size_t(i)])
            continue;
        // Enter and Leave only swap the arrow's text colour; a release, or Return, Enter or Space
        // on a focused arrow, pages and is consumed.
        if (type == QEvent::Enter)
            SetColors(arLab_[size_t(i)], QColor(0xF2, 0xF4, 0xF8), Bgr(0xFF));
        else if (type == QEvent::Leave)
            SetColors(arLab_[size_t(i)], QColor(0xF2, 0xF4, 0xF8), Bgr(0xFF0000));
        else if (type == QEvent::MouseButtonRelease) {
            pageStep(i);
            return true;
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                pageStep(i);
                return true;
            }
        }
    }
    // A click on the search caption copies the selected topic's tutor message.
    if (watched == searchCaption_ && type == QEvent::MouseButtonRelease) {
        copyTutorMessage();
        return true;
    }
    return PopupForm::eventFilter(watched, event);
}

}  // namespace tarn::ui
