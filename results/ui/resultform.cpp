/*
 * Builds and runs the results editor window: a search strip with file and sequence number boxes,
 * an option strip with the database year and server choices, two trays of action and print buttons
 * with their caption labels, the found-record text, and a preview grid that a picture covers while
 * no record is shown. A search calls FindRecord on the chosen server and ends in showRecord or
 * showNoRecord, which switch the buttons, captions and cover on or off; AdjustConz redoes all
 * geometry on each resize and each shown record. Panels, lists and prints are requested through
 * signals carrying record_. When no data location answers, the constructor stops before building,
 * and loaded_ then keeps the later handlers idle.
 */
#include "resultform.h"

#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "framework/ui/boxes.h"
#include "framework/ui/dataview.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "framework/ui/wrappedtext.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/textwrap.h"
#include "results/core/session.h"
#include "results/core/state.h"
#include "results/ui/chatpanel.h"
#include "results/ui/detailpanel.h"
#include "results/ui/hoverlooks.h"
#include "results/ui/listpanels.h"
#include "results/ui/narrativepanel.h"
#include "results/ui/serverpicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>

namespace tarn::results {

namespace {

// Background colours of the record text for the offline server and for any other server, applied
// in useServer.
const QColor kOfflineColour = ui::Bgr(0x808000);
const QColor kLocalColour = ui::Bgr(0xFF8080);

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr, int index = -1)
{
    auto* l = new ui::PlainLabel(text, parent);
    if (name)
        ui::SetName(l, name, index);
    return l;
}

// The label of the tray button that has the focus stands out.
void markTrayLabel(QLabel* l, bool focused)
{
    QFont f = l->font();
    // Ten points is the size CaptionWidth measures with, so a focused label never outgrows the
    // width placeTrays gave it.
    f.setPointSizeF(focused ? 10 : 9);
    l->setFont(f);
    ui::SetColors(l, QColor(), focused ? ui::Bgr(0xFF) : QColor(Qt::white));
}

// The caption a tray label shows with a record of the kind (empty: the label stays blank);
// stored: the record has structured values, which the detail button then edits. Without them
// the caption is the longer one, which the tray makes room for.
QString TrayCaption(int label, int kind, bool stored = false)
{
    // Narrow kinds leave labels 1 and 5 blank. Those labels caption print buttons 0 and 3, which
    // build hides for the laboratory and showRecord hides for narrative-only kinds.
    const bool narrow = NarrativeOnly(kind) || kind == KindLab;  // no narrative print
    switch (label) {
    case 0: return KindEditLabel(kind);
    case 1: return narrow ? QString() : QStringLiteral("Print = F8");
    case 2:
        // For example, a laboratory record with stored values reads "Edit Result = F7" and one
        // without reads "Encode Result = F7"; other kinds besides ultrasound and echo get no
        // caption.
        if (kind == KindLab)
            return stored ? QStringLiteral("Edit Result = F7") : QStringLiteral("Encode Result = F7");
        if (kind == KindUltrasound || kind == KindEcho)
            return stored ? QStringLiteral("Edit Details = F7") : QStringLiteral("Encode Details = F7");
        return {};
    case 3: return QStringLiteral("Print = F11");
    case 4: return QStringLiteral("Preview = F12");
    case 5: return narrow ? QString() : QStringLiteral("Preview = F10");
    case 6: return QStringLiteral("Chatter");
    default: return {};
    }
}

// The width a tray label needs for its caption in the focused (larger) size, so that the
// caption never gets cut when its button takes the focus; lines: 1, or 2 broken before " = ".
int CaptionWidth(const QLabel* l, const QString& caption, int lines = 1)
{
    QFont f = l->font();
    f.setPointSizeF(10);
    const QFontMetrics fm(f);
    // For "Print = F8" the cut is at 5, so on two lines the width is the wider of "Print" and "=
    // F8", plus 6. The "=" starts the second line.
    const qsizetype cut = caption.lastIndexOf(QLatin1String(" = "));
    if (lines == 1 || cut < 0)
        return fm.horizontalAdvance(caption) + 6;
    return std::max(fm.horizontalAdvance(caption.left(cut)), fm.horizontalAdvance(caption.mid(cut + 1))) + 6;
}

// The print button a tray label stands for, and back.
constexpr int kPrintLabel[5] = {1, 3, 4, 5, 6};

// The search button's captions: at load, with the focus in the file or sequence box, after.
const QString kSearchAtLoad = QStringLiteral(" <-- Press Enter to Search Record");
const QString kSearchFile = QStringLiteral("<-- Press Enter to Search File No.");
const QString kSearchSeq = QStringLiteral("<-- Press Enter to Search Seq. No.");
const QString kSearchTypeHere = QStringLiteral("<-- Type Here to Search Record");

// The width a push button needs to show text on one line.
int ButtonWidthFor(const QPushButton* b, const QString& text)
{
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = text;
    // The text is measured with mnemonic handling, so an ampersand is not counted as a character;
    // the style then adds its frame and margins to reach the full button width.
    const QSize content = b->fontMetrics().size(Qt::TextShowMnemonic, text);
    return b->style()->sizeFromContents(QStyle::CT_PushButton, &o, content, b).width();
}

}  // namespace

ResultForm::ResultForm(QWidget* parent) : PopupForm(QStringLiteral("ResultForm"), parent)
{
    // The editor takes 90 percent of each side of the screen, measured in twips.
    const QSize screen = ui::ScreenTwips(this);
    setSizeTwips(long(screen.width() * 0.9), long(screen.height() * 0.9));
    ResultState& s = RS();
    // Kept so that finalClose can restore the work date that the year combo may change during the
    // session.
    loadWorkDate_ = s.WorkDate;
    const int location = ProbeDataLocation();
    // Without a reachable data location nothing is built: loaded_ stays false, so resizeEvent,
    // search, boxChanged and previewKey return at once.
    if (location == LocNone) {
        boxes::Warning(EditorConnectionFailure(G().BranchCode), this);
        return;
    }
    loaded_ = true;
    setColorKey(QString::fromLatin1(keys::kResultEditorColorKey), keys::kWindowColor);
    build();
    // useServer colours the record text and sets the server label, so it needs the widgets that
    // build creates.
    useServer(ServerAtLoad(location));
    s.DataLocation = location;
    {
        // Signals are blocked while the saved states go in, so restoring them triggers no handler.
        const QSignalBlocker b(insertCheck_);
        insertCheck_->setChecked(s.ServerInUse == ServerLocal);
        const QSignalBlocker c(dateChecks_);
        dateChecks_->setChecked(keys::ManualAge.get());
        const QSignalBlocker d(picturesCheck_);
        picturesCheck_->setChecked(keys::ResultPictures.get());
    }
    ReloadLicences();
    setWindowTitle(KindWindowTitle(s.ResultKind) + s.VersionText + QStringLiteral("     Year: "));
    AdjustConz();
    showNoRecord();
    hideRecordPrints();
    loadFormLook();
    formColorChanged(formColor());
    startFormAnimation(formColor(), Qt::black);
    buildPanels();
}

void ResultForm::build()
{
    ResultState& s = RS();
    const bool lab = s.laboratory();
    addTitleBar(KindTitle(s.ResultKind));
    setKeyPreview(true);

    // The search strip.
    fileLab_ = label(QStringLiteral("&File No."), this, "Label1", 10);
    seqLab_ = label(QStringLiteral("Sequence &No."), this, "Label1", 11);
    fileBox_ = new QLineEdit(QStringLiteral("0"), this);
    seqBox_ = new QLineEdit(QStringLiteral("0"), this);
    ui::SetName(fileBox_, "RText", 0);
    ui::SetName(seqBox_, "RText", 1);
    fileLab_->setBuddy(fileBox_);
    seqLab_->setBuddy(seqBox_);
    // Each box takes only digits, at most 10 of them, and reports every change to boxChanged,
    // which drops the shown record.
    for (QLineEdit* box : {fileBox_, seqBox_}) {
        box->setMaxLength(10);
        box->setAlignment(Qt::AlignCenter);
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
        ui::SetFont(box, 14, true);
        connect(box, &QLineEdit::textChanged, this, &ResultForm::boxChanged);
    }
    searchButton_ = new QPushButton(kSearchAtLoad, this);
    searchCaption_ = kSearchAtLoad;
    ui::SetName(searchButton_, "RButt", 0);
    // The button takes no focus, so a click leaves the focus, and the caption tied to it,
    // unchanged.
    searchButton_->setFocusPolicy(Qt::NoFocus);
    connect(searchButton_, &QPushButton::clicked, this, [this] { search(); });
    for (int i = 0; i < 2; ++i) {
        ui::ClickLabel* a = ArrowLabel(this, i);
        connect(a, &ui::ClickLabel::clicked, this, [this, i] {
            // An arrow asks for a list only while searching is allowed. Arrow 0 sits beside the
            // file box and sends true; arrow 1 sends false.
            if (searchButton_->isEnabled())
                emit listRequested(i == 0);
        });
        searchArrows_[size_t(i)] = a;
    }
    serverLabel_ = label(QString(), this, "Label9");
    ui::SetFont(serverLabel_, 9, true, true);
    for (QLabel* l : {fileLab_, seqLab_, serverLabel_})
        ui::SetColors(l, QColor(), Qt::white);

    // The option strip.
    options_ = new QFrame(this);
    options_->setObjectName(QStringLiteral("YearBDatePan"));
    options_->setAutoFillBackground(true);
    yearLab_ = label(QStringLiteral("Database &Year:"), options_);
    yearCombo_ = new QComboBox(options_);
    yearLab_->setBuddy(yearCombo_);
    // The items run from 2000 to 3000, so index i always stands for year 2000 + i, both in
    // setCurrentIndex here and in the activated handler.
    for (int y = 2000; y <= 3000; ++y)
        yearCombo_->addItem(QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0')));
    yearCombo_->setCurrentIndex(YearEntryFor(s.WorkDate) - 2000);
    connect(yearCombo_, &QComboBox::activated, this, [this](int i) { chooseYear(2000 + i); });
    insertCheck_ = new QCheckBox(QStringLiteral("Use &Local Server Database"), options_);
    dateChecks_ = new QCheckBox(QStringLiteral("&Use the Manually Encoded Age"), options_);
    picturesCheck_ = new QCheckBox(QStringLiteral("&Display Picture @Results"), options_);
    connect(insertCheck_, &QCheckBox::clicked, this, [this](bool on) { switchServer(on); });
    connect(dateChecks_, &QCheckBox::clicked, this, [this](bool on) {
        // Before the first activation a click changes nothing, as in switchServer and chooseYear.
        if (firstActivation_)
            return;
        keys::ManualAge.set(on);
        // Changing the age source redisplays the record by searching again, unless the text starts
        // with the no-record notice.
        if (!resText_->toPlainText().startsWith(QLatin1String("No record found")))
            search();
    });
    connect(picturesCheck_, &QCheckBox::clicked, this, [](bool on) { keys::ResultPictures.set(on); });
    refButt_ = new QPushButton(options_);
    refButt_->setObjectName(QStringLiteral("RefButt"));
    connect(refButt_, &QPushButton::clicked, this, &ResultForm::refresh);

    // The trays.
    infoTray_ = new QFrame(this);
    detailTray_ = new QFrame(this);
    for (QFrame* t : {infoTray_, detailTray_}) {
        t->setFrameShape(QFrame::StyledPanel);
        t->setAutoFillBackground(true);
        ui::SetColors(t, ui::Bgr(0x404040), Qt::white);
    }
    infoButton_ = new QPushButton(ui::ThemeIcon(QStringLiteral("document-edit")), QString(), infoTray_);
    detailButton_ = new QPushButton(ui::ThemeIcon(QStringLiteral("view-form-table")), QString(), detailTray_);
    ui::SetName(infoButton_, "RButt", 1);
    ui::SetName(detailButton_, "RButt", 2);
    connect(infoButton_, &QPushButton::clicked, this, [this] { emit informationPanelRequested(record_); });
    connect(detailButton_, &QPushButton::clicked, this, [this] { emit detailPanelRequested(record_); });
    // Print buttons 0 and 3 in the information tray, 1, 2 and the chat button 4 in the detail tray.
    static const char* const kPrintIcons[5] = {"document-print", "document-print", "document-print-preview",
                                               "document-print-preview", "internet-chat"};
    for (int i = 0; i < 5; ++i) {
        QWidget* tray = i == 0 || i == 3 ? infoTray_ : detailTray_;
        auto* b = new QPushButton(ui::ThemeIcon(QString::fromLatin1(kPrintIcons[i])), QString(), tray);
        ui::SetName(b, "PrintButt", i);
        b->setIconSize(QSize(28, 28));
        printButtons_[size_t(i)] = b;
        // Button 4 opens the chat panel instead of asking for a print, and no print key presses
        // it.
        if (i == 4)
            connect(b, &QPushButton::clicked, this, [this] { chat_->open(); });
        else
            connect(b, &QPushButton::clicked, this, [this, i] { emit printRequested(i, record_); });
    }
    for (QPushButton* b : {infoButton_, detailButton_})
        b->setIconSize(QSize(36, 36));
    // The tray of each label 0 to 6: 1 is the information tray and 2 the detail tray. This matches
    // the tray of the button that trayButton maps each label to.
    static const int kLabTray[7] = {1, 1, 2, 2, 2, 1, 2};
    for (int i = 0; i < 7; ++i) {
        // A tray label is its button's caption: a click on it is the button's.
        auto* l = new ui::ClickLabel(kLabTray[i] == 1 ? infoTray_ : detailTray_);
        ui::SetName(l, "UpLab", i);
        connect(l, &ui::ClickLabel::clicked, this, [this, i] {
            if (QPushButton* b = trayButton(i); b && !b->isHidden())
                b->click();
        });
        upLabs_[size_t(i)] = l;
        markTrayLabel(l, false);
        l->setMouseTracking(true);
        // Filtered so that the pointer moving over a label focuses its button, and that focus
        // change enlarges the label; see eventFilter.
        l->installEventFilter(this);
    }
    for (QPushButton* b : {infoButton_, detailButton_}) {
        b->setMouseTracking(true);
        b->installEventFilter(this);
    }
    // Set once here, because showRecord writes captions only for labels 0 to 5 and showNoRecord
    // never clears label 6.
    upLabs_[6]->setText(QStringLiteral("Chatter"));

    // The found-record text, the server picture, the preview grid and what covers it.
    auto* recordText = new RecordText(this);
    resText_ = recordText;
    resText_->setObjectName(QStringLiteral("ResText"));
    resText_->setFont(QFont(QStringLiteral("Courier New"), 11));
    // The server picture is a child of the record text, so it moves and hides with the text.
    lanPic_ = new ServerPicture(recordText);
    preview_ = new ui::DataView<QTableView>(this);
    preview_->setObjectName(QStringLiteral("ResultPreview"));
    auto* previewModel = new QStandardItemModel(0, 2, preview_);
    previewModel->setHorizontalHeaderLabels({QStringLiteral("Examination"), QStringLiteral("Result")});
    preview_->setModel(previewModel);
    // It shows what is stored and takes no typing (values are typed in the detail panel's grid).
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The headings start where their values do; the laboratory's mode toggle sits beside "Result".
    preview_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long caption or value goes on to further lines of a taller row rather than losing its end.
    ui::WrapLongTexts(preview_);
    preview_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The cover gets the preview grid's rectangle in AdjustConz and hides the grid while no record
    // is shown.
    cover_ = new ui::PlainLabel(this);
    cover_->setObjectName(QStringLiteral("CovPanel"));
    cover_->setAlignment(Qt::AlignCenter);
    cover_->setPixmap(ui::ThemePixmap(QStringLiteral("system-search"), 128));
    cover_->setAutoFillBackground(true);
    ui::SetColors(cover_, ui::Bgr(0x404040), Qt::white);
    chat_ = new ChatPanel(KindTitle(s.ResultKind), this);
    chat_->hide();
    // When the pointer leaves the chat input, the sequence box takes the focus back, unless it is
    // hidden, disabled or already focused.
    connect(chat_, &ChatPanel::pointerOutsideInput, this, [this] {
        if (seqBox_->isVisible() && seqBox_->isEnabled() && !seqBox_->hasFocus())
            seqBox_->setFocus(Qt::OtherFocusReason);
    });
    // Someone wrote to this user: a minimised editor comes back to the top.
    connect(chat_, &ChatPanel::shownByItself, this, [this] {
        if (!isMinimized())
            return;
        // Raised rather than made topmost for a moment: changing a shown modal window's flags
        // hides it, which would end the editor.
        showMaximized();
        raise();
        activateWindow();
    });

    // Radiology's captions differ; the laboratory offers no narrative print.
    if (lab) {
        // Print buttons 0 and 3, with their labels 1 and 5, are the narrative prints the
        // laboratory does not have.
        printButtons_[0]->hide();
        printButtons_[3]->hide();
        upLabs_[1]->hide();
        upLabs_[5]->hide();
    }
    // Narrative-only kinds have no detail panel: the record text spans both trays.
    layoutMode_ = NarrativeOnly(s.ResultKind) ? 2 : 1;
    if (layoutMode_ == 2) {
        detailButton_->hide();
        upLabs_[2]->hide();
    }
    watchFieldUpper(fileBox_);
    watchFieldUpper(seqBox_);
    // Focus reaching any of these ends the edit-panel state; see eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{resText_, yearCombo_, insertCheck_, refButt_})
        w->installEventFilter(this);
    watchHovers();
}

void ResultForm::watchHovers()
{
    hover_ = new HoverLooks(this);
    // The close label lights up under the pointer by itself; the reset puts it back.
    HoverLooks::LightSpec close;
    close.rest = ui::Bgr(kRestRed);
    close.lit = ui::Bgr(kLitRed);
    hover_->addLight(exitLabel(), close);
    // The arrows light only while the search button is enabled, the same test their click handlers
    // use.
    auto searchOpen = [this] { return searchButton_->isEnabled(); };
    for (QLabel* a : searchArrows_)
        hover_->addArrow(a, searchOpen);
    // The window, its title and field labels, the trays, the record text and the preview.
    hover_->addResetArea(this);
    hover_->addResetArea(titleLabel());
    for (QLabel* l : {fileLab_, seqLab_})
        hover_->addResetArea(l);
    for (QWidget* w : std::initializer_list<QWidget*>{infoTray_, detailTray_, resText_, preview_})
        hover_->addResetArea(w);
    chat_->watchHovers(hover_);
    // Filtered so that a move over a print button resets the hover looks and focuses the button,
    // which in turn marks its label.
    for (QPushButton* b : printButtons_) {
        b->setMouseTracking(true);
        b->installEventFilter(this);
    }
}

void ResultForm::CleanMenus()
{
    if (hover_)
        hover_->reset();
}

void ResultForm::resizeEvent(QResizeEvent* event)
{
    PopupForm::resizeEvent(event);
    // Before loaded_ is set, the widgets AdjustConz places have not been built.
    if (loaded_)
        AdjustConz();
}

void ResultForm::AdjustConz()
{
    const int w = width(), h = height();
    fitTitleBar();
    const int top = 44;
    // For a width of 1000, the information tray is 490 wide and the detail tray is 486 wide,
    // starting at 502; the search strip must then end by 496.
    const int infoTrayW = w / 2 - 10;
    const int detailTrayW = w - infoTrayW - 24;
    const int detailTrayLeft = 10 + infoTrayW + 2;
    const int searchH = placeSearchStrip(top, detailTrayLeft - 6);
    // The option strip sits level with the search button, over the detail tray.
    const int optionsH = placeOptionStrip(detailTrayLeft, top - 6, detailTrayW);
    // The trays start below the taller strip. With top 44, a search strip of 60 and a two-row
    // option strip of 52, that gives max(104, 98) = 104.
    const int trayTop = std::max(top + searchH, top - 6 + optionsH + 8);
    infoTray_->setGeometry(10, trayTop, infoTrayW, 56);
    detailTray_->setGeometry(detailTrayLeft, trayTop, detailTrayW, 56);

    placeTrays(infoTrayW, detailTrayW);

    // The record text and the grid start 2 pixels below the 56-pixel trays and end 12 pixels above
    // the bottom.
    const int textTop = trayTop + 58;
    const int textH = h - textTop - 12;
    if (layoutMode_ == 1) {
        resText_->setGeometry(10, textTop, infoTrayW, textH);
        const QRect grid(detailTray_->x(), textTop, detailTrayW, textH);
        preview_->setGeometry(grid);
        // The two columns split the grid width, less 24 pixels, 52 to 48 percent.
        preview_->setColumnWidth(0, int((detailTrayW - 24) * 0.52));
        preview_->setColumnWidth(1, int((detailTrayW - 24) * 0.48));
        cover_->setGeometry(grid);
        // The chat panel, the cover and the grid share one rectangle; whichever is raised is the
        // one seen.
        chat_->setGeometry(grid);
    } else {
        resText_->setGeometry(10, textTop, infoTrayW + detailTrayW + 2, textH);
        preview_->hide();
        cover_->hide();
        chat_->setGeometry(detailTray_->x(), textTop, detailTrayW, textH);
    }
}

int ResultForm::placeSearchStrip(int top, int right)
{
    // The option strip stands level with the search button, so the strip ends where the detail tray
    // begins: the labels go beside the boxes while every caption of the button fits on one
    // line there, else above them, and the button, two rows high, breaks its caption.
    QLabel* fileLab = fileLab_;
    QLabel* seqLab = seqLab_;
    const QFontMetrics lf(fileLab->font());
    const int fileLabW = lf.size(Qt::TextShowMnemonic, fileLab->text()).width() + 10;
    const int seqLabW = lf.size(Qt::TextShowMnemonic, seqLab->text()).width() + 10;
    // The widest of the four captions the button can show decides the layout, so the layout does
    // not jump when the caption changes with the focus.
    int need = 0;
    for (const QString& c : {kSearchAtLoad, kSearchFile, kSearchSeq, kSearchTypeHere})
        need = std::max(need, ButtonWidthFor(searchButton_, c));
    // The least room taken by the boxes and arrows: the 78-pixel file box, the 96-pixel sequence
    // box, two 18-pixel arrows and their gaps, 226 pixels in all.
    const int boxesW = 78 + 2 + 18 + 6 + 96 + 2 + 18 + 6;
    const bool beside = right - (12 + fileLabW + seqLabW + boxesW) >= need;
    int x = 12, boxTop = top;
    if (beside) {
        fileLab->setGeometry(x, top, fileLabW, 30);
        x += fileLabW;
    } else {
        // Above the boxes, a label is as wide as its box; the box widens to the label's width when
        // the label is longer than the box's minimum.
        fileLab->setGeometry(x, top - 4, std::max(78, fileLabW), 18);
        boxTop = top + 14;
    }
    fileBox_->setGeometry(x, boxTop, std::max(78, beside ? 0 : fileLabW), 30);
    x = fileBox_->geometry().right() + 3;
    searchArrows_[0]->setGeometry(x, boxTop + 4, 18, 22);
    x += 18 + 6;
    if (beside) {
        seqLab->setGeometry(x, top, seqLabW, 30);
        x += seqLabW;
    } else {
        seqLab->setGeometry(x, top - 4, std::max(96, seqLabW), 18);
    }
    seqBox_->setGeometry(x, boxTop, std::max(96, beside ? 0 : seqLabW), 30);
    x = seqBox_->geometry().right() + 3;
    searchArrows_[1]->setGeometry(x, boxTop + 4, 18, 22);
    x += 18 + 6;
    if (beside)
        searchButton_->setGeometry(x, top, right - x, 30);
    else
        searchButton_->setGeometry(x, top - 4, std::max(40, right - x), 48);
    // The current caption is fitted again to the button's new width.
    setSearchCaption(searchCaption_);
    const int below = boxTop + 34;
    serverLabel_->setGeometry(12, below, std::max(100, right - 12), 20);
    // The height used is 60 when the labels sit beside the boxes and 74 when they sit above them,
    // since boxTop is then 14 lower.
    return below + 26 - top;
}

int ResultForm::placeOptionStrip(int left, int top, int width)
{
    // The year and the three options in two rows with the refresh button beside them; when
    // that leaves the button too narrow for even its shortest caption, in three rows.
    auto hint = [](QWidget* w) { return w->sizeHint().width(); };
    QLabel* yearLab = yearLab_;
    const int yearW = hint(yearLab) + 4, comboW = 70;
    const int firstRow = 6 + yearW + comboW + 10 + hint(picturesCheck_);
    const int twoRows = std::max(firstRow, 6 + hint(insertCheck_) + 8 + hint(dateChecks_)) + 10;
    // Three rows are used when the space right of the two-row layout cannot hold the button sized
    // for RefreshCaption(0).
    const bool three = width - twoRows - 10 < ButtonWidthFor(refButt_, RefreshCaption(0));
    const int height = three ? 72 : 52;
    options_->setGeometry(left, top, width, height);
    yearLab->setGeometry(6, 4, yearW, 22);
    yearCombo_->setGeometry(6 + yearW, 4, comboW, 22);
    picturesCheck_->setGeometry(6 + yearW + comboW + 10, 4, hint(picturesCheck_), 22);
    int refLeft = twoRows;
    if (three) {
        insertCheck_->setGeometry(6, 26, hint(insertCheck_), 20);
        dateChecks_->setGeometry(6, 48, hint(dateChecks_), 20);
        // In three rows, the refresh button starts 10 pixels after the widest of the rows.
        refLeft = std::max({firstRow, 6 + hint(insertCheck_), 6 + hint(dateChecks_)}) + 10;
    } else {
        insertCheck_->setGeometry(6, 28, hint(insertCheck_), 22);
        dateChecks_->setGeometry(6 + hint(insertCheck_) + 8, 28, hint(dateChecks_), 22);
    }
    const int refWidth = std::max(40, width - refLeft - 10);
    refButt_->setGeometry(refLeft, 6, refWidth, height - 12);
    // The caption is chosen for the button's width, converted to twips.
    refButt_->setText(RefreshCaption(ui::Tw(refWidth)));
    paintOptionStrip();
    return height;
}

void ResultForm::setSearchCaption(const QString& caption)
{
    searchCaption_ = caption;
    // The button's own margins, taken from a caption longer than its least width.
    const int margins = ButtonWidthFor(searchButton_, kSearchAtLoad) - searchButton_->fontMetrics().horizontalAdvance(kSearchAtLoad);
    const int room = searchButton_->width() - margins;
    // A caption that fits unbroken is shown as it is; otherwise it is broken at word boundaries
    // into lines no wider than room.
    if (ButtonWidthFor(searchButton_, caption) <= searchButton_->width())
        searchButton_->setText(caption);
    else
        searchButton_->setText(WrapWords(caption.simplified(), [fm = searchButton_->fontMetrics(), room](const QString& line) {
                                   return fm.horizontalAdvance(line) <= room;
                               }).join(QLatin1Char('\n')));
}

// The box the user types into next: its number selected, to be typed over.
void ResultForm::focusBox(QLineEdit* box)
{
    box->setFocus();
    ui::ShowFromStart(box);
}

void ResultForm::searchBoxFocus(QLineEdit* box, bool in)
{
    if (in) {
        setSearchCaption(box == fileBox_ ? kSearchFile : kSearchSeq);
        // Focus in a search box ends the edit-panel state, and the chat panel is told of it too.
        setEditPanelOpen(false);
    } else {
        setSearchCaption(kSearchTypeHere);
    }
}

void ResultForm::placeTrays(int infoTrayWidth, int detailTrayWidth)
{
    // From the right edge: each shown print button with its label as wide as the label's
    // caption; the action button's label takes what is left and wraps when that is too narrow.
    const int kind = RS().ResultKind;
    auto place = [this, kind](QPushButton* action, int actionLabel, std::initializer_list<int> prints, int trayWidth) {
        action->setGeometry(4, 4, 48, 48);
        QLabel* al = upLabs_[size_t(actionLabel)];
        const QString actionCaption = TrayCaption(actionLabel, kind);
        // Print captions on one line while the action caption still fits on two, else on two.
        for (int lines : {1, 2}) {
            int right = trayWidth - 6;
            for (int i : prints) {
                QPushButton* b = printButtons_[size_t(i)];
                QLabel* l = upLabs_[size_t(kPrintLabel[i])];
                // Each label follows its button's hidden state, so hidden prints leave no caption
                // behind.
                l->setVisible(!b->isHidden());
                if (b->isHidden())
                    continue;
                const QString caption = TrayCaption(kPrintLabel[i], kind);
                // A label is as wide as the longer of the kind's caption and the text it holds
                // now, so both fit.
                const int lw = std::max(CaptionWidth(l, caption, lines), CaptionWidth(l, l->text(), lines));
                right -= 40;
                b->setGeometry(right, 8, 40, 40);
                right -= lw + 2;
                l->setWordWrap(lines == 2);
                l->setGeometry(right, 4, lw, 48);
                l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                right -= 8;
            }
            al->setWordWrap(true);
            // The action label starts right of the 48-pixel action button and ends 4 pixels before
            // the first print label.
            al->setGeometry(56, 4, std::max(40, right - 60), 48);
            // If the action caption fits on two lines, the print captions stay on one line.
            // Otherwise a second pass puts them on two lines, which frees width for the action
            // label.
            if (al->width() >= CaptionWidth(al, actionCaption, 2))
                break;
        }
    };
    place(infoButton_, 0, {0, 3}, infoTrayWidth);
    place(detailButton_, 2, {2, 1, 4}, detailTrayWidth);
}

void ResultForm::formColorChanged(const QColor& c)
{
    // With no option strip there is nothing to recolour.
    if (!options_)
        return;
    ui::SetColors(options_, c, Qt::white);
    for (QCheckBox* b : {insertCheck_, dateChecks_, picturesCheck_})
        ui::SetColors(b, c, Qt::white);
    paintOptionStrip();
}

void ResultForm::paintOptionStrip()
{
    // From the editor's colour at the top to black.
    QPalette pal = options_->palette();
    // The gradient is drawn for the strip's current size, which is why placeOptionStrip repaints
    // after each resize.
    pal.setBrush(QPalette::Window, QBrush(ui::PaintPictureGradient(options_->size(), formColor(), Qt::black)));
    options_->setPalette(pal);
    options_->setAutoFillBackground(true);
}

void ResultForm::offerDetailPrints(bool stored)
{
    const int kind = RS().ResultKind;
    // With no record shown, or for a narrative-only kind, the trays keep what showRecord set.
    if (!recordShown_ || NarrativeOnly(kind))
        return;
    for (int i : {1, 2}) {
        // Print buttons 1 and 2, captioned by labels 3 and 4, are offered only for records with
        // stored values.
        printButtons_[size_t(i)]->setVisible(stored);
        upLabs_[size_t(kPrintLabel[i])]->setText(stored ? TrayCaption(kPrintLabel[i], kind) : QString());
    }
    // placeTrays runs again because the changed captions need different widths.
    upLabs_[2]->setText(TrayCaption(2, kind, stored));
    placeTrays(infoTray_->width(), detailTray_->width());
}

void ResultForm::setSearchControlsEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{refButt_, insertCheck_, dateChecks_, picturesCheck_, yearCombo_, fileBox_,
                                                      seqBox_, resText_, searchButton_})
        w->setEnabled(on);
    // What acts on the record wakes only with a record shown (a panel may close after its
    // record was removed at another workstation).
    for (QWidget* w : std::initializer_list<QWidget*>{preview_, infoButton_, detailButton_})
        w->setEnabled(on && recordShown_);
    // The chat button, index 4, is left as it is whatever the state.
    for (int i = 0; i < 4; ++i)
        printButtons_[size_t(i)]->setEnabled(on && recordShown_);
}

void ResultForm::setEditPanelOpen(bool open)
{
    editPanelOpen_ = open;
    if (chat_)
        chat_->setEditPanelOpen(open);
}

QRect ResultForm::panelArea() const
{
    const int top = infoTray_->y();
    // Covers the trays and everything below them, inside 10-pixel side margins and a 12-pixel
    // bottom margin.
    return QRect(10, top, width() - 20, height() - top - 12);
}

QPushButton* ResultForm::trayButton(int label) const
{
    // The inverse of kPrintLabel for labels 1, 3, 4, 5 and 6; labels 0 and 2 caption the two
    // action buttons.
    switch (label) {
    case 0: return infoButton_;
    case 1: return printButtons_[0];
    case 2: return detailButton_;
    case 3: return printButtons_[1];
    case 4: return printButtons_[2];
    case 5: return printButtons_[3];
    case 6: return printButtons_[4];
    default: return nullptr;
    }
}

bool ResultForm::eventFilter(QObject* watched, QEvent* event)
{
    // listEvent sees every watched event first and can consume it before the form's own handling.
    if (listEvent(watched, event))
        return true;
    const QEvent::Type t = event->type();
    if ((watched == fileBox_ || watched == seqBox_) && (t == QEvent::FocusIn || t == QEvent::FocusOut)) {
        // Focus entering or leaving a search box changes the search button's caption.
        searchBoxFocus(static_cast<QLineEdit*>(watched), t == QEvent::FocusIn);
    } else if (t == QEvent::FocusIn && (watched == resText_ || watched == yearCombo_ || watched == insertCheck_ || watched == refButt_)) {
        setEditPanelOpen(false);
    } else if (watched == infoButton_ || watched == detailButton_) {
        auto* b = static_cast<QPushButton*>(watched);
        QLabel* l = upLabs_[b == infoButton_ ? 0 : 2];
        if (t == QEvent::FocusIn || t == QEvent::FocusOut)
            markTrayLabel(l, t == QEvent::FocusIn);
        else if (t == QEvent::MouseMove)
            b->setFocus(Qt::MouseFocusReason);
    } else if (auto* pb = qobject_cast<QPushButton*>(watched); pb && pb->objectName() == QLatin1String("PrintButt")) {
        // The print button's index, read from its ctlIndex property, picks its label through
        // kPrintLabel.
        const int i = pb->property("ctlIndex").toInt();
        if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
            markTrayLabel(upLabs_[size_t(kPrintLabel[i])], t == QEvent::FocusIn);
        } else if (t == QEvent::MouseMove) {
            CleanMenus();
            pb->setFocus(Qt::MouseFocusReason);
        }
    } else if (auto* l = qobject_cast<QLabel*>(watched); l && l->objectName() == QLatin1String("UpLab")) {
        QPushButton* b = trayButton(l->property("ctlIndex").toInt());
        if (t == QEvent::MouseMove)
            CleanMenus();
        // A move over a label focuses the button that label captions, but only when that button is
        // shown.
        if (b && !b->isHidden() && t == QEvent::MouseMove)
            b->setFocus(Qt::MouseFocusReason);
    }
    // Events reach PopupForm even when they were handled above.
    return PopupForm::eventFilter(watched, event);
}

QString ResultForm::trayLabel(int i) const
{
    return upLabs_[size_t(i)]->text();
}

QString ResultForm::recordText() const
{
    return resText_->toPlainText();
}

QString ResultForm::serverCaption() const
{
    return serverLabel_->text();
}

QString ResultForm::refreshCaption() const
{
    return refButt_->text();
}

void ResultForm::useServer(int server)
{
    serverUsable_ = UseServer(server);
    serverWord_ = ServerWord(server);
    // Only the offline server's update log is read, and it appears in the no-record text.
    updateLog_ = server == ServerOffline ? GetUpdateLog() : QString();
    const QColor back = server == ServerOffline ? kOfflineColour : kLocalColour;
    ui::SetColors(resText_, back, Qt::white);
    // Both the palette and a style sheet carry the colour of the plain text edit.
    resText_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: white; }").arg(back.name()));
    lanPic_->showServer(server);
    serverLabel_->setText(QStringLiteral("#Using ") + serverWord_ + QStringLiteral(" Server#"));
}

void ResultForm::showNoRecord()
{
    recordShown_ = false;
    {
        const QSignalBlocker b(resText_);
        resText_->setPlainText(NoRecordText(serverWord_, updateLog_));
    }
    lanPic_->PutLanPic(1, RS().ServerInUse);
    upLabs_[0]->setText(QStringLiteral("Searching..."));
    upLabs_[2]->setText(QStringLiteral("Searching..."));
    for (int i : {1, 3, 4, 5})
        upLabs_[size_t(i)]->clear();
    infoButton_->setEnabled(false);
    detailButton_->setEnabled(false);
    for (int i = 0; i < 4; ++i)
        printButtons_[size_t(i)]->setEnabled(false);
    preview_->setEnabled(false);
    // Only the side-by-side layout has a cover. The chat panel, if shown, stays above it.
    if (layoutMode_ == 1) {
        cover_->show();
        cover_->raise();
        if (chat_->isVisible())
            chat_->raise();
        // A list or a panel open over the record stays in front of the search picture (a
        // panel whose record was removed meanwhile closes after its notice).
        for (QWidget* over : std::initializer_list<QWidget*>{seqPanel_, clientList_, narrative_, detail_})
            if (over && over->isVisible())
                over->raise();
    }
    // The record is cleared last, so panels and prints requested after this point get an empty
    // RecordView.
    record_ = RecordView();
}

void ResultForm::boxChanged()
{
    // filling_ marks text set by the code itself, which must not wipe the record just shown.
    if (filling_ || !loaded_)
        return;
    showNoRecord();
    chat_->hide();
    hideRecordPrints();
    auto* box = qobject_cast<QLineEdit*>(sender());
    // An emptied box shows 0 again; blocking the box's signals keeps this reset from calling
    // boxChanged a second time.
    if (box && box->text().isEmpty()) {
        const QSignalBlocker b(box);
        box->setText(QStringLiteral("0"));
        ui::ShowFromStart(box);
    }
}

void ResultForm::showRecord(const RecordView& record)
{
    ResultState& s = RS();
    record_ = record;
    recordShown_ = true;
    // Setting the file box fires textChanged; filling_ keeps boxChanged from clearing the record
    // that was just stored.
    filling_ = true;
    fileBox_->setText(QString::number(record_.CurrentFileNo));
    filling_ = false;
    ApplyRecordSignatories(record_, s.laboratory());
    resText_->setPlainText(record_.Text);
    chat_->hide();
    infoButton_->setEnabled(true);
    detailButton_->setEnabled(true);
    preview_->setEnabled(true);
    cover_->hide();
    const int kind = s.ResultKind;
    const bool narrative = NarrativeOnly(kind);
    // The narrative prints 0 and 3 show only for kinds that are neither narrative-only nor
    // laboratory; prints 1 and 2 show for every kind.
    printButtons_[0]->setVisible(!narrative && !s.laboratory());
    printButtons_[3]->setVisible(!narrative && !s.laboratory());
    printButtons_[1]->setVisible(true);
    printButtons_[2]->setVisible(true);
    for (int i = 0; i < 4; ++i)
        printButtons_[size_t(i)]->setEnabled(true);
    // Label 6 keeps its fixed Chatter caption.
    for (int i = 0; i < 6; ++i)
        upLabs_[size_t(i)]->setText(TrayCaption(i, kind));
    AdjustConz();
    lanPic_->PutLanPic(0, s.ServerInUse);
    // The focus lands on the detail button when it is shown, and on the information button
    // otherwise.
    if (narrative || !detailButton_->isVisible())
        infoButton_->setFocus();
    else
        detailButton_->setFocus();
    emit recordDisplayed(record_);
}

SearchContext ResultForm::searchContext(bool display) const
{
    const ResultState& s = RS();
    SearchContext ctx;
    ctx.laboratory = s.laboratory();
    ctx.resultKind = s.ResultKind;
    ctx.manualAge = dateChecks_->isChecked();
    // The search shows the visit type; the re-display after the detail panel the server's word.
    ctx.typeText = display ? (s.ServerInUse == ServerOffline ? QStringLiteral("Offline") : QStringLiteral("Local"))
                           : QStringLiteral("Walk-In");
    ctx.workDate = s.WorkDate;
    ctx.medtechName = s.MedtechName;
    ctx.pathologistName = s.PathologistName;
    return ctx;
}

bool ResultForm::searchOnce(bool display)
{
    ResultState& s = RS();
    // A re-display skips the number checks on both boxes.
    if (!display) {
        if (!SearchNumber(fileBox_->text())) {
            boxes::Warning(QStringLiteral("Only numeric values are allowed here."), this);
            focusBox(fileBox_);
            // Returning true ends the loop in search, so nothing is retried after a warning.
            return true;
        }
        if (!SearchNumber(seqBox_->text())) {
            boxes::Warning(QStringLiteral("Only numeric values are allowed here."), this);
            seqBox_->setText(QStringLiteral("0"));
            focusBox(seqBox_);
            return true;
        }
    }
    const qint64 seq = SearchNumber(seqBox_->text()).value_or(0);
    const Result<std::optional<RecordView>> found =
        FindRecord(tarn::ResultDbPath(s.ResultKind), s.WorkDate.year(), seq, searchContext(display));
    // found holds either the read's error or an optional record; an empty optional means no record
    // matched.
    if (found && found.value()) {
        showRecord(*found.value());
        return true;
    }
    showNoRecord();
    focusBox(seqBox_);
    if (!found) {
        boxes::Warning(ReadFailedText(serverWord_, found.error()), this);
        return true;
    }
    // The other server is offered only for a user search, after the first activation, for a
    // nonzero sequence, not right after a switch the user made with the box, and at most once per
    // search.
    if (display || firstActivation_ || seqBox_->text() == QLatin1String("0") || switchOrigin_ == 2 || !searchFirstPass_)
        return true;
    // offline is true when the box is unticked; ticking the box to that value and passing it to
    // switchServer moves to the other server.
    const bool offline = !insertCheck_->isChecked();
    if (!boxes::Question(OtherServerQuestion(seqBox_->text(), offline), boxes::Default::Yes, this))
        return true;
    // Origin 1 lets switchServer run even before the first activation.
    switchOrigin_ = 1;
    {
        const QSignalBlocker b(insertCheck_);
        insertCheck_->setChecked(offline);
    }
    switchServer(offline);
    switchOrigin_ = 0;
    searchFirstPass_ = false;
    return false;  // once more on the other copy
}

void ResultForm::search(bool display)
{
    if (!loaded_)
        return;
    // searchFirstPass_ stays true through the first pass. A server switch made then starts no
    // search of its own, and the second pass asks no question.
    if (!display)
        searchFirstPass_ = true;
    // At most two passes: the first may switch to the other server, and the second tries once more
    // there.
    for (int pass = 0; pass < 2; ++pass) {
        if (searchOnce(display))
            break;
    }
    if (!display) {
        searchFirstPass_ = false;
        switchOrigin_ = 0;
    }
}

void ResultForm::switchServer(bool wantLocal)
{
    // Before the first activation, only the search's own switch (origin 1) goes ahead.
    if (firstActivation_ && switchOrigin_ != 1)
        return;
    // Origin 2 marks a switch the user started with the check box; searchOnce then does not offer
    // the other server.
    if (switchOrigin_ == 0)
        switchOrigin_ = 2;
    const int location = ProbeDataLocation();
    const ServerSwitch sw = SwitchServer(wantLocal, location, G().BranchCode);
    // When no server can be used, only serverUsable_ changes; the box and the shown server stay as
    // they were.
    if (sw.server == ServerNone) {
        serverUsable_ = false;
        boxes::Warning(sw.notice, this);
        return;
    }
    {
        const QSignalBlocker b(insertCheck_);
        // The box shows the state SwitchServer reports in boxTicked.
        insertCheck_->setChecked(sw.boxTicked);
    }
    useServer(sw.server);
    RS().DataLocation = location;
    // A notice after a switch is shown, and no search follows it.
    if (!sw.notice.isEmpty()) {
        boxes::Warning(sw.notice, this);
        return;
    }
    if (searchFirstPass_)
        return;  // the search retries by itself
    if (seqBox_->text() == QLatin1String("0"))
        showNoRecord();
    else
        search();
}

void ResultForm::chooseYear(int year)
{
    if (firstActivation_)
        return;
    // When DateInYear gives nothing, the work date stays as it was, but the search below still
    // runs.
    if (auto d = DateInYear(RS().WorkDate, year))
        RS().WorkDate = *d;
    if (seqBox_->text() != QLatin1String("0"))
        search();
}

void ResultForm::hideRecordPrints()
{
    for (int i = 0; i < 4; ++i)
        printButtons_[size_t(i)]->hide();
}

void ResultForm::refresh()
{
    showNoRecord();
    // The keys go back to zero: nothing is found, so nothing is offered for printing.
    if (fileBox_->text() != QLatin1String("0") || seqBox_->text() != QLatin1String("0"))
        hideRecordPrints();
    // filling_ keeps the two resets from reaching boxChanged.
    filling_ = true;
    fileBox_->setText(QStringLiteral("0"));
    seqBox_->setText(QStringLiteral("0"));
    filling_ = false;
    focusBox(seqBox_);
}

bool ResultForm::previewKey(QKeyEvent* event)
{
    if (!loaded_)
        return false;
    const int key = event->key();
    // A key mapped to a button is consumed even when the button is hidden or disabled.
    auto press = [](QPushButton* b) {
        if (b && b->isVisible() && b->isEnabled())
            b->click();
        return true;
    };
    // panelKey gets the first chance at every key, before the form's own keys.
    if (panelKey(event))
        return true;
    // Ctrl and Alt combinations pass on, so the labels' buddy shortcuts such as Alt+F still work.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    QWidget* f = focusWidget();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter leads from the record text to the sequence box, from the year to the file box.
    if (enter && (f == resText_ || f == yearCombo_)) {
        (f == resText_ ? seqBox_ : fileBox_)->setFocus();
        return true;
    }
    if (f == fileBox_ || f == seqBox_) {
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            (f == fileBox_ ? seqBox_ : fileBox_)->setFocus();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto* box = static_cast<QLineEdit*>(f);
            // A box that does not hold a number becomes 0 before it is used.
            if (!SearchNumber(box->text()))
                box->setText(QStringLiteral("0"));
            if (f == seqBox_) {
                search();
                return true;
            }
            const ResultState& s = RS();
            // Enter in the file box looks up a sequence number for that file in the work year's
            // database. If one is found, it is put in the sequence box and searched when searching
            // is allowed.
            const Result<std::optional<qint64>> seq =
                PutSeqIfAny(tarn::ResultDbPath(s.ResultKind), s.WorkDate.year(), SearchNumber(fileBox_->text()).value_or(0));
            if (!seq) {
                boxes::Warning(ReadFailedText(serverWord_, seq.error()), this);
            } else if (!seq.value()) {
                seqBox_->setText(QStringLiteral("0"));
                seqBox_->setFocus();
            } else {
                seqBox_->setText(QString::number(*seq.value()));
                if (searchButton_->isEnabled())
                    search();
            }
            return true;
        }
    }
    switch (key) {
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F3:
    // F1 to F4 are consumed and do nothing.
    case Qt::Key_F4: return true;
    case Qt::Key_F6: return press(infoButton_);
    case Qt::Key_F7: return press(detailButton_);
    case Qt::Key_F8: return press(printButtons_[0]);
    case Qt::Key_F9:
        if (refButt_->isEnabled())  // not while a panel edits the record
            refresh();
        return true;
    case Qt::Key_F10: return press(printButtons_[3]);
    case Qt::Key_F11: return press(printButtons_[1]);
    case Qt::Key_F12: return press(printButtons_[2]);
    default: return false;
    }
}

void ResultForm::firstActivated()
{
    // From here on, the option handlers, switchServer and the other-server question are active.
    firstActivation_ = false;
    chat_->start();
    focusBox(seqBox_);
}

void ResultForm::finalClose()
{
    if (chat_)
        chat_->stop();
    // Restores the work date read at load, undoing any year choices made in the shared state.
    RS().WorkDate = loadWorkDate_;
}

}  // namespace tarn::results
