/*
 * Shows and edits one record's result values in a framed panel over its parent, laid out as a grid
 * over a chosen template. `open` or `recordDisplayed` picks the template and calls `loadGrid`,
 * which reads the stored values and the template rows into `TemplateGridModel` and copies them to
 * the preview model. Edits come back through the model's `written` callback, and `save` or
 * `printRequest` send a `SaveRequest` to `SaveStructured`. The global `RS()` state holds the
 * signatories and the work date. `record_.Shown` records how the record looked when loaded; when a
 * write is refused, `refused` compares it with the database. `loaded_` keeps the values as loaded,
 * so `typedNow` and `putBack` can carry typed values over a reload.
 */
#include "detailpanel.h"

#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "framework/ui/boxes.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/dataview.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "framework/ui/wrappedtext.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "results/core/resultsave.h"
#include "results/core/session.h"
#include "results/core/state.h"
#include "results/ui/hoverlooks.h"
#include "results/ui/modetoggle.h"
#include "results/ui/normalvalueeditor.h"
#include "results/ui/paneldrag.h"
#include "results/ui/resultprint.h"
#include "results/ui/templategridmodel.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>

namespace tarn::results {

namespace {

// "Normal Values = F1" in orange.
constexpr qint64 kNormalValuesColour = 0x80FF;

// Read again on each call, so it follows the current result kind in `RS()`.
QString resultDb()
{
    return tarn::ResultDbPath(RS().ResultKind);
}

// The template database depends only on whether the current kind is the laboratory.
QString templateDb()
{
    return TemplateDbPath(RS().laboratory());
}

// Both parsers get the trimmed text, and the short form is tried first. The result is nullopt only
// when neither parser gives a valid date.
std::optional<QDate> ParseShortOrAny(const QString& text)
{
    if (const auto d = dates::ParseShortDate(text.trimmed()))
        return d;
    const QDate d = dates::ParseAny(text.trimmed());
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// A successful result shows nothing. A failed one puts its error text in a warning box and goes no
// further.
void warnIfFailed(const Result<void>& r)
{
    if (!r)
        boxes::Warning(r.error());
}

}  // namespace

// Builds every child widget once and stays hidden until `open` shows it.
DetailPanel::DetailPanel(QWidget* parent, QStandardItemModel* preview, std::function<RecordView()> reload)
    : QFrame(parent), preview_(preview), reload_(std::move(reload))
{
    setObjectName(QStringLiteral("DetPanel"));
    // The mode comes from the persisted setting, and `toggleMode` writes it back, so the choice
    // outlives the panel.
    mode_ = keys::StaticLabPreview.get() ? ModeStatic : ModeDynamic;
    build();
    hide();
}

// Visibility of the laboratory-only widgets is fixed here from `laboratory()`. All positions are
// left to `layoutPanel`.
void DetailPanel::build()
{
    const ResultState& s = RS();
    const bool lab = s.laboratory();
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    ui::SetColors(this, ui::Bgr(0x404040), Qt::white);

    sigLab_ = new ui::PlainLabel(this);
    sigLab_->setObjectName(QStringLiteral("SigLab"));
    ui::SetFont(sigLab_, 10, true);
    signatoryNames_ = new ui::PlainLabel(this);
    signatoryNames_->setObjectName(QStringLiteral("SigLab2"));
    for (QLabel* l : {sigLab_, signatoryNames_}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    templateList_ = new QComboBox(this);
    templateList_->setObjectName(QStringLiteral("EchoCombo"));
    // A failed template library read is only logged, so the combo box stays empty and `templateNo`
    // returns -1. The two echo entries carry numbers as item data, but `templateNo` goes by the
    // combo index for echo.
    if (lab) {
        const auto libs = LoadLibs(TemplateDbPath(true));
        if (!libs)
            qCWarning(lcDb) << "template list:" << libs.error();
        else
            entries_ = libs.value();
    } else if (s.ResultKind == KindEcho) {
        entries_ = {{QStringLiteral("Adult 2D Echo Result"), 77}, {QStringLiteral("Pedia 2D Echo Result"), 7}};
    }
    for (const TemplateEntry& e : entries_)
        templateList_->addItem(e.text, e.number);
    // `activated` fires only when the user chooses an entry. The `setCurrentIndex` calls in
    // `open`, `recordDisplayed` and `removeResult` therefore do not run `chooseTemplate`.
    connect(templateList_, &QComboBox::activated, this, [this] { chooseTemplate(); });
    templateList_->setVisible(lab || s.ResultKind == KindEcho);

    dyPan_ = new ModeToggle(this, "DyPan", "Checker3", "StatDyLab");
    connect(dyPan_, &ModeToggle::toggleRequested, this, &DetailPanel::toggleMode);
    dyPan_->setVisible(lab);
    new PanelDrag(this);

    model_ = new TemplateGridModel(this);
    // The model asks the panel for a row's context when it needs one, and reports each written row
    // by its number to `rowWritten`.
    model_->context = [this](int row) { return cellContext(row); };
    model_->written = [this](int nums) { rowWritten(nums); };
    grid_ = new ui::DataView<QTableView>(this);
    grid_->setObjectName(QStringLiteral("WithGrid"));
    grid_->setModel(model_);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing starts an edit, and so does clicking a cell that is already selected. A double click
    // is not among the triggers.
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(false);
    // A long caption or value goes on to further lines of a taller row rather than losing its
    // end (a template has a few dozen rows at most).
    ui::WrapLongTexts(grid_);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The laboratory's value cell shows its button while it is the current cell.
    auto* buttons = new ui::CellButtonDelegate(grid_, [this](const QModelIndex& i) {
        // False for every cell but the current value cell, so at most one button is drawn at a
        // time.
        const bool shown = RS().laboratory() && i.column() == 1 && i == grid_->currentIndex() && !model_->rows.empty();
        return shown ? ui::CellButtonDelegate::Button::Push : ui::CellButtonDelegate::Button::None;
    });
    connect(buttons, &ui::CellButtonDelegate::pressed, this, [this] { cellButton(); });
    // A move into the caption column is sent on to the value column of the same row, so column 1
    // stays the current column. The normal values line follows every move.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (now.isValid() && now.column() == 0)
                    grid_->setCurrentIndex(model_->index(now.row(), 1));
                updateEndLine();
            });

    endLine_ = new ui::PlainLabel(this);
    endLine_->setObjectName(QStringLiteral("EndPan"));
    endLine_->setAutoFillBackground(true);
    ui::SetColors(endLine_, ui::Bgr(0xC0FFFF), Qt::black);
    endLine_->setVisible(lab);

    pickList_ = new QListWidget(this);
    pickList_->setObjectName(QStringLiteral("PopList"));
    pickList_->hide();
    connect(pickList_, &QListWidget::itemActivated, this, [this] { pick(); });

    // The flat buttons take no focus, so a click leaves the keyboard focus, and any open cell
    // editor, where it was.
    auto flat = [this](const QString& text, const char* name, int index) {
        auto* b = new QPushButton(text, this);
        ui::SetName(b, name, index);
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        ui::SetColors(b, QColor(), Qt::yellow);
        return b;
    };
    normalButton_ = flat(QStringLiteral("Normal Values = F1"), "Label5", -1);
    ui::SetColors(normalButton_, QColor(), ui::Bgr(kNormalValuesColour));
    normalButton_->setVisible(lab);
    connect(normalButton_, &QPushButton::clicked, this, [this] { editNormalValues(false); });
    nvEditor_ = new NormalValueEditor(this);
    // `reset` drops the model's indexes, so the row is kept by its position and made current again
    // afterwards.
    connect(nvEditor_, &NormalValueEditor::closedEditor, this, [this] {
        // The rows keep their values; captions, formats and normal values are read again.
        const int keep = grid_->currentIndex().row();
        const auto rows = ReadGridRows(templateDb(), templateNo(), record_.MaleClient);
        if (rows)
            model_->reset(rows.value());
        grid_->setCurrentIndex(model_->index(keep, 1));
        updateEndLine();
        grid_->setFocus();
    });
    patButton_ = flat(QStringLiteral("PAT"), "Label6", -1);
    medButton_ = flat(QStringLiteral("MED"), "Label7", -1);
    dateButton_ = flat(QStringLiteral("DATE"), "Label8", -1);
    for (QPushButton* b : {patButton_, medButton_, dateButton_})
        b->setVisible(lab);
    // The arrows under the labels do what their labels do.
    for (int i = 5; i <= 8; ++i) {
        // `arrows_` is indexed from 0, so arrow 5 lands in slot 0 and arrow 8 in slot 3.
        ui::ClickLabel* a = ArrowLabel(this, i);
        a->setVisible(lab);
        QPushButton* b = arrowLabel(i);
        connect(a, &ui::ClickLabel::clicked, b, &QPushButton::click);
        arrows_[size_t(i - 5)] = a;
    }
    connect(patButton_, &QPushButton::clicked, this, [this] { showPickList(kPickPathologists, 0, {}); });
    connect(medButton_, &QPushButton::clicked, this, [this] { showPickList(kPickMedtechs, 0, {}); });
    // The prompt starts from the stored encoding date in short form. When `ResultInfo[2]` does not
    // parse, it starts from today.
    connect(dateButton_, &QPushButton::clicked, this, [this] {
        askEncodingDate(dates::ShortDate(dates::ParseAny(record_.ResultInfo[2]).isValid() ? dates::ParseAny(record_.ResultInfo[2])
                                                                                        : clock::Today()));
    });

    saveButton_ = new QPushButton(QStringLiteral("Save and then Print Result = F2"), this);
    ui::SetName(saveButton_, "RButt", 6);
    deleteButton_ = new QPushButton(QStringLiteral("Delete Result = F4"), this);
    ui::SetName(deleteButton_, "RButt", 9);
    exitButton_ = new QPushButton(QStringLiteral("Exit From Here = ESC"), this);
    ui::SetName(exitButton_, "RButt", 7);
    // These buttons never take the focus. F2, F4 and Esc reach the same slots through `handleKey`.
    for (QPushButton* b : {saveButton_, deleteButton_, exitButton_})
        b->setFocusPolicy(Qt::NoFocus);
    connect(saveButton_, &QPushButton::clicked, this, &DetailPanel::save);
    connect(deleteButton_, &QPushButton::clicked, this, &DetailPanel::removeResult);
    connect(exitButton_, &QPushButton::clicked, this, &DetailPanel::leave);

    // The parent, not the panel, owns this label, so it stays on screen after `closePanel` hides
    // the panel during a print countdown.
    helpLabel_ = new ui::PlainLabel(parentWidget());
    helpLabel_->setObjectName(QStringLiteral("HelpPan"));
    helpLabel_->setAlignment(Qt::AlignCenter);
    helpLabel_->setAutoFillBackground(true);
    ui::SetColors(helpLabel_, ui::Bgr(0x80FFFF), Qt::black);
    ui::SetFont(helpLabel_, 12, true);
    helpLabel_->hide();
    countdownTimer_ = new QTimer(this);
    countdownTimer_->setInterval(1000);
    // `startCountdown` shows 5 and each one-second tick shows 6 minus the count: ticks 1 to 6 show
    // 5, 4, 3, 2, 1, 0. The seventh tick hides the label, about seven seconds after the start.
    connect(countdownTimer_, &QTimer::timeout, this, [this] {
        ++countdown_;
        helpLabel_->setText(QStringLiteral("Clearing memory in: %1").arg(6 - countdown_));
        // The print buttons stay locked if the panel is visible again by then, and are released if
        // it is not.
        if (countdown_ >= 7) {
            helpLabel_->hide();
            countdown_ = 0;
            countdownTimer_->stop();
            emit printButtonsLocked(isVisible());
        }
    });
    dyPan_->showMode(mode_);
}

// Does nothing outside the laboratory or without a grid. `previewModeToggle_` then stays null, and
// every later use checks for that.
void DetailPanel::attachPreviewToggle(QTableView* previewGrid, std::function<bool()> searchOpen)
{
    if (!RS().laboratory() || !previewGrid)
        return;
    previewGrid_ = previewGrid;
    // A child of the grid, not of the window: whatever covers the grid (a panel, the chat, the
    // cover picture) covers its toggle too, however often the toggle is placed again.
    previewModeToggle_ = new ModeToggle(previewGrid, "DyPan2", "Checker32", "StatDyLab2");
    // `searchOpen` is handed to the toggle unchanged.
    previewModeToggle_->setGate(std::move(searchOpen));
    previewModeToggle_->showMode(mode_);
    previewModeToggle_->hide();  // until the first record is displayed
    connect(previewModeToggle_, &ModeToggle::toggleRequested, this, &DetailPanel::toggleMode);
    // It keeps to the preview grid's top right corner.
    struct Follow : QObject {
        // The filter object is a child of the panel, so the panel owns and deletes it.
        DetailPanel* panel;
        explicit Follow(DetailPanel* p) : QObject(p), panel(p) {}
        // Returns false so the grid still handles every event itself; the filter only reacts to
        // them.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show ||
                e->type() == QEvent::Hide)
                panel->placePreviewToggle();
            return false;
        }
    };
    previewGrid->installEventFilter(new Follow(this));
    connect(previewGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placePreviewToggle(); });
    connect(previewGrid->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { placePreviewToggle(); });
}

void DetailPanel::placePreviewToggle()
{
    if (!previewModeToggle_)
        return;
    // In the heading row, beside the "Result" heading and never over it (the heading starts at
    // the left of its column); against the grid's right edge only when the column is too narrow.
    const QHeaderView* head = previewGrid_->horizontalHeader();
    // The width is measured with the bold font, so the toggle clears the heading even when it is
    // drawn bold.
    QFont bold = head->font();  // the heading of the current cell's column is drawn bold
    bold.setBold(true);
    const QString heading = previewGrid_->model()->headerData(1, Qt::Horizontal).toString();
    // Example: column 1 starts at 200, the header margin is 3 and the heading is 50 pixels wide,
    // so the text ends at 253 and the toggle's left edge is 265 in header coordinates before
    // mapping.
    const int textEnd = head->sectionViewportPosition(1) + head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head) +
                        QFontMetrics(bold).horizontalAdvance(heading);
    const QPoint at = head->viewport()->mapTo(previewGrid_, QPoint(textEnd + 12, 0));
    const int w = 104;
    // The width is fixed at 104. The left edge is clamped so the toggle ends 3 pixels inside the
    // grid's right edge, and its height is at least 16.
    previewModeToggle_->setGeometry(std::min(at.x(), previewGrid_->width() - w - 3), at.y() + 1, w, std::max(16, head->height() - 2));
    // Shown only once a template is chosen and the record has a sequence number above zero.
    previewModeToggle_->setVisible(templateList_->currentIndex() >= 0 && record_.SeqNo > 0);
    previewModeToggle_->raise();  // over the grid's heading row
}

// Sets every child's geometry from the panel's width and height. `open`, `loadGrid`, `save` and
// `showRecordLines` call it again whenever the contents change.
void DetailPanel::layoutPanel()
{
    QWidget* p = parentWidget();
    // Example: a 1000×700 parent gives 900×620, centred at (50, 50), the 10 pixels added to the
    // centred y.
    const int w = std::min(p->width() - 40, 900);
    const int h = std::min(p->height() - 60, 620);
    // Centred when it opens; while it is shown it stays where the user dragged it.
    if (isVisible())
        resize(w, h);
    else
        setGeometry((p->width() - w) / 2, (p->height() - h) / 2 + 10, w, h);
    // From the right edge: pathologist, medical technologist, date, normal values, each
    // label over its arrow; the client and signatory lines end before them.
    int right = w - 10;
    // Outside the laboratory the labels are hidden, so the text lines may use the full width.
    const int labelLeft = RS().laboratory() ? w - 354 : w;
    // Widths 56, 56, 60 and 150 with a 6-pixel gap after each use 346 pixels, from w-10 down to
    // w-356, in the order 5, 6, 8, 7.
    for (auto [index, width] : {std::pair{5, 56}, {6, 56}, {8, 60}, {7, 150}}) {
        right -= width;
        arrowLabel(index)->setGeometry(right, 6, width, 22);
        arrow(index)->setGeometry(right, 30, width, 18);
        right -= 6;
    }
    // The client's and the signatories' lines take as many lines as long names need; what
    // lies below moves down for them.
    auto wrapped = [](QLabel* l, int width) {
        // Gives the height of the label's text wrapped at the given width, never less than one
        // line.
        return std::max(l->fontMetrics().height(),
                        l->fontMetrics().boundingRect(QRect(0, 0, width, 100000), int(Qt::TextWordWrap), l->text()).height());
    };
    const int linesW = labelLeft - 20;
    sigLab_->setGeometry(10, 6, linesW, wrapped(sigLab_, linesW));
    signatoryNames_->setGeometry(10, sigLab_->geometry().bottom() + 3, linesW, wrapped(signatoryNames_, linesW));
    // Kept at 54 or lower so the template list stays below the arrows, which end at y 48.
    const int listTop = std::max(54, signatoryNames_->geometry().bottom() + 4);
    templateList_->setGeometry(10, listTop, w / 2, 26);
    dyPan_->setGeometry(w / 2 + 20, listTop, 130, 26);
    const int gridTop = listTop + 32;
    // Leaves 70 pixels below the grid: the 26-pixel normal values line, a gap, and the 34-pixel
    // button row, which ends 6 pixels above the panel's bottom.
    const int gridH = h - gridTop - 30 - 40;
    grid_->setGeometry(10, gridTop, w - 20, gridH);
    // The four shares come to 100% of the width inside the grid's margins.
    grid_->setColumnWidth(0, int((w - 40) * 0.42));
    grid_->setColumnWidth(1, int((w - 40) * 0.44));
    grid_->setColumnWidth(2, int((w - 40) * 0.06));
    grid_->setColumnWidth(3, int((w - 40) * 0.08));
    endLine_->setGeometry(10, gridTop + gridH, w - 20, 26);
    const int rowTop = gridTop + gridH + 30;
    const int gw = w - 20;
    // The delete button is shown only while it is enabled, that is, after `setButtonsFor` found
    // stored values. Otherwise save and exit share the row 56/44.
    if (deleteButton_->isEnabled()) {
        saveButton_->setGeometry(10, rowTop, int(gw * 0.42), 34);
        deleteButton_->setGeometry(10 + int(gw * 0.42), rowTop, int(gw * 0.28), 34);
        exitButton_->setGeometry(10 + int(gw * 0.70), rowTop, gw - int(gw * 0.70), 34);
        deleteButton_->show();
    } else {
        saveButton_->setGeometry(10, rowTop, int(gw * 0.56), 34);
        exitButton_->setGeometry(10 + int(gw * 0.56), rowTop, gw - int(gw * 0.56), 34);
        deleteButton_->hide();
    }
    helpLabel_->setGeometry((p->width() - 360) / 2, (p->height() - 80) / 2, 360, 80);
}

// Maps arrow indexes to their labels. Any index other than 5, 6 or 7 gives the date button.
QPushButton* DetailPanel::arrowLabel(int index) const
{
    switch (index) {
    case 5: return patButton_;
    case 6: return medButton_;
    case 7: return normalButton_;
    default: return dateButton_;
    }
}

// Must run after `attachPreviewToggle` for the preview toggle to join the hover group, since a
// null toggle is skipped.
void DetailPanel::watchHovers(HoverLooks* hover)
{
    // Arrows 5 to 8 are one group: the one under the pointer (or under its label) lights, the
    // other three rest; the date arrow stays lit through resets until another one lights.
    for (int i = 5; i <= 8; ++i) {
        // The last argument is true only for arrow 8, the date arrow.
        hover->addArrow(arrow(i), {}, 1, i == 8);
        hover->addTrigger(arrowLabel(i), arrow(i));
    }
    hover->addRest([b = normalButton_] { HoverLooks::paint(b, HoverLooks::Text, ui::Bgr(kNormalValuesColour)); });
    // When a toggle's hover starts, every other hover look is reset first.
    for (ModeToggle* t : {dyPan_, previewModeToggle_}) {
        if (!t)
            continue;
        connect(t, &ModeToggle::hoverStarting, hover, &HoverLooks::reset);
        hover->addRest([t] { t->rest(); });
    }
    for (QWidget* w : QList<QWidget*>{this, grid_, sigLab_, signatoryNames_} + nvEditor_->hoverAreas())
        hover->addResetArea(w);
}

// Returns the library number of the selected entry in the laboratory, and -1 when nothing is
// selected.
int DetailPanel::templateNo() const
{
    const ResultState& s = RS();
    if (s.laboratory())
        return templateList_->currentIndex() >= 0 ? templateList_->currentData().toInt() : -1;
    // For echo, the second entry (index 1) chooses the pedia template whatever its item data.
    return RadiologyTemplate(s.ResultKind, s.ResultKind == KindEcho && templateList_->currentIndex() == 1);
}

QString DetailPanel::templateName() const
{
    return templateList_->currentText();
}

QString DetailPanel::signatoryLine() const
{
    return signatoryNames_->text();
}

QString DetailPanel::normalValuesLine() const
{
    return endLine_->text();
}

bool DetailPanel::countdownRunning() const
{
    return countdownTimer_->isActive();
}

// Built fresh on each call, so it always carries the current mode and template.
CellContext DetailPanel::cellContext(int row) const
{
    CellContext c;
    c.laboratory = RS().laboratory();
    c.mode = mode_;
    c.templateNo = templateNo();
    c.templateName = templateName();
    c.templateHasRows = !model_->rows.empty();
    // A row outside the model leaves `c.row` default-constructed.
    if (row >= 0 && row < int(model_->rows.size()))
        c.row = model_->rows[size_t(row)];
    // The HIV serial is read only when the model calls this function. A read failure shows a
    // warning and yields an empty string.
    c.nextHivSerial = [] {
        const Result<QString> n = GetHIVNewNo(tarn::ResultDbPath(KindLab));
        if (!n) {
            boxes::Warning(n.error());
            return QString();
        }
        return n.value();
    };
    return c;
}

// Chooses the laboratory combo entry for a record and returns its index.
int DetailPanel::labKindEntry(const RecordView& record)
{
    // A database failure here is only logged and is treated as "no caption stored".
    const auto first = FirstStoredCaption(resultDb(), record.CurrentFileNo, record.SeqNo, RS().WorkDate.year());
    if (!first)
        qCWarning(lcDb) << "stored caption:" << first.error();
    const std::optional<QString> caption = first ? first.value() : std::nullopt;
    // With a stored caption the item code is not looked up, and the template list is hidden so
    // stored values keep their template.
    const QString type = caption ? QString() : GetLabProcName(G().TarnFileDb, record.CurrentItemCode);
    templateList_->setVisible(!caption);
    return ChooseLabTemplate(entries_, caption, type);
}

// Loads the record shown outside the panel into the grid, whether or not the panel is open.
void DetailPanel::recordDisplayed(const RecordView& record)
{
    record_ = record;
    const ResultState& s = RS();
    // Lab and echo choose their template first, and ultrasound keeps its own. Any other kind
    // returns before the grid is touched.
    if (s.ResultKind == KindLab) {
        templateList_->setCurrentIndex(labKindEntry(record));
        warnIfFailed(CleanStatDyna(TemplateDbPath(true), -10));
    } else if (s.ResultKind == KindEcho) {
        const auto first = FirstStoredCaption(resultDb(), record.CurrentFileNo, record.SeqNo, s.WorkDate.year());
        const bool pedia = first && first.value() && first.value()->startsWith(QLatin1Char('*'));
        templateList_->setCurrentIndex(pedia ? 1 : 0);
    } else if (s.ResultKind != KindUltrasound) {
        return;
    }
    loadGrid(false);
    placePreviewToggle();
}

// Opening again while the panel is visible is ignored.
void DetailPanel::open(const RecordView& record)
{
    if (isVisible())
        return;
    record_ = record;
    const ResultState& s = RS();
    // Cleared so that closing without any stored change asks for no redisplay.
    redisplay_ = false;
    showRecordLines();
    if (s.ResultKind == KindLab) {
        templateList_->setCurrentIndex(labKindEntry(record));
        warnIfFailed(CleanStatDyna(TemplateDbPath(true), -10));
    } else if (s.ResultKind == KindEcho) {
        const auto first = FirstStoredCaption(resultDb(), record.CurrentFileNo, record.SeqNo, s.WorkDate.year());
        const bool stored = first && first.value();
        templateList_->setCurrentIndex(stored && first.value()->startsWith(QLatin1Char('*')) ? 1 : 0);
        templateList_->setVisible(!stored);
    }
    // Laid out while still hidden, so `layoutPanel` centres the panel in its parent.
    layoutPanel();
    show();
    raise();
    // Loaded after `show()`, so `loadGrid` can give the grid the focus.
    loadGrid(true);
}

// F1 and the orange button edit the current row. F10 and a locked row's button edit every row.
void DetailPanel::editNormalValues(bool allRows)
{
    if (!RS().laboratory() || !isVisible())
        return;
    // The all-rows editor needs `PowerUser` and a Yes to the question, and it opens with row
    // number -1.
    if (allRows) {
        if (!RS().PowerUser)
            return;
        if (!boxes::Question(QStringLiteral("Do you really want to EDIT Order, Caption,\r\nFormat and Normal Values of results?"),
                             boxes::Default::Yes, this))
            return;
        nvEditor_->open(templateDb(), templateNo(), -1, true);
        return;
    }
    // Rows numbered 0 or below have no normal values to edit.
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid() || model_->rows.empty() || model_->rows[size_t(i.row())].nums <= 0)
        return;
    nvEditor_->open(templateDb(), templateNo(), model_->rows[size_t(i.row())].nums, RS().PowerUser);
}

// The editor follows the new template before the grid is reloaded, so both name the same one.
void DetailPanel::chooseTemplate()
{
    nvEditor_->retarget(templateNo());
    if (RS().ResultKind == KindLab)
        warnIfFailed(CleanStatDyna(TemplateDbPath(true), templateNo()));
    loadGrid(true);
}

// With no template (t < 0) the grid and the preview are emptied, and the buttons and `loaded_`
// keep their previous state.
void DetailPanel::loadGrid(bool focus)
{
    const ResultState& s = RS();
    const int t = templateNo();
    if (t < 0) {
        model_->reset({});
        fillPreview();
        return;
    }
    NewResultPresets presets{s.MedtechHivCertNo, s.MedtechHivCertExp};
    // A true result marks the record as having stored values. A failure shows a warning and counts
    // as "not stored". The call also updates `record_.Shown.details`.
    const Result<bool> loaded = PutWithRecs(resultDb(), templateDb(), t, record_.CurrentFileNo, record_.SeqNo, s.WorkDate.year(),
                                            mode_, presets, &record_.Shown.details);
    if (!loaded)
        boxes::Warning(loaded.error());
    // `stored_` decides the delete button and the save text through `setButtonsFor`.
    stored_ = loaded && loaded.value();
    const auto rows = ReadGridRows(templateDb(), t, record_.MaleClient);
    if (!rows)
        qCWarning(lcDb) << "grid rows:" << rows.error();
    model_->reset(rows ? rows.value() : std::vector<TemplateRow>());
    // Loaded afresh: nothing is typed yet.
    loaded_.clear();
    // `loaded_` was cleared first, so values of a previous template cannot linger in it.
    valuesShownAreStored();
    setButtonsFor(stored_);
    fillPreview();
    if (isVisible())
        layoutPanel();
    // The first row whose format is not locked becomes current. With only locked rows the current
    // cell stays where it was.
    for (int i = 0; i < int(model_->rows.size()); ++i)
        if (model_->rows[size_t(i)].formatz != FmtLocked) {
            grid_->setCurrentIndex(model_->index(i, 1));
            break;
        }
    updateEndLine();
    if (focus && isVisible())
        grid_->setFocus();
}

// Sets the baseline for `typedNow`: each row's value keyed by its number, with the kept marks
// cleared.
void DetailPanel::valuesShownAreStored()
{
    model_->clearKept();
    ui::UnmarkKept(signatoryNames_);
    for (const TemplateRow& r : model_->rows)
        loaded_[r.nums] = r.valuez;
}

// Mirrors the grid into the preview model; does nothing without one.
void DetailPanel::fillPreview()
{
    if (!preview_)
        return;
    preview_->removeRows(0, preview_->rowCount());
    for (const TemplateRow& r : model_->rows) {
        // Rows numbered 0 are left out of the preview.
        if (r.nums == 0)
            continue;
        // Only the part of the value before its mark is shown.
        preview_->appendRow({new QStandardItem(r.caption()), new QStandardItem(ValueBeforeMark(r.valuez))});
    }
}

// Called after each load or save so the buttons and listeners agree on whether values are stored.
void DetailPanel::setButtonsFor(bool stored)
{
    deleteButton_->setEnabled(stored);
    saveButton_->setText(stored ? QStringLiteral("Update and then Print Result = F2")
                                : QStringLiteral("Save and then Print Result = F2"));
    emit storedValuesKnown(stored);
}

// Cleared outside the laboratory, with no current cell or with an empty template.
void DetailPanel::updateEndLine()
{
    const QModelIndex i = grid_->currentIndex();
    if (!RS().laboratory() || !i.isValid() || model_->rows.empty()) {
        endLine_->clear();
        return;
    }
    const TemplateRow& r = model_->rows[size_t(i.row())];
    endLine_->setText(NormalValuesLine(templateNo(), RS().ResultKind, r.nums, r.ender));
}

// `writes_` only grows. `handleKey` compares it before and after a commit to see whether a value
// was taken.
void DetailPanel::rowWritten(int nums)
{
    ++writes_;
    // In template 20, a write to row numbers 2 to 6 runs `ComputeLDL` on the template database,
    // then the rows are read again so the derived value shows.
    if (RS().laboratory() && RS().ResultKind == KindLab && templateNo() == 20 && nums >= 2 && nums <= 6) {
        warnIfFailed(ComputeLDL(TemplateDbPath(true), mode_));
        // A reset model forgets its indexes: the row is kept by its number.
        const int keep = grid_->currentIndex().row();
        // The sex flag passed here matches the one `loadGrid` uses, so the reread rows have the
        // same normal values.
        const auto rows = ReadGridRows(templateDb(), 20, record_.MaleClient);
        if (rows)
            model_->reset(rows.value());
        grid_->setCurrentIndex(model_->index(keep, 1));
        if (isVisible())
            grid_->setFocus();
    }
    fillPreview();
}

// Switches between static and dynamic mode and reloads the laboratory grid in the new mode.
void DetailPanel::toggleMode()
{
    // A value still in an open editor is written first, so the reload cannot lose it.
    commitPendingEdit();
    mode_ = mode_ == ModeStatic ? ModeDynamic : ModeStatic;
    // The setting is written here, so the next panel starts in this mode.
    keys::StaticLabPreview.set(mode_ == ModeStatic);
    for (ModeToggle* t : {dyPan_, previewModeToggle_})
        if (t)
            t->showMode(mode_);
    // The laboratory reloads the template in the new mode, the preview grid with it.
    if (RS().ResultKind == KindLab && templateList_->currentIndex() >= 0)
        chooseTemplate();
}

// Insert and the cell button: a locked row opens the all-rows editor, yes/no and reactive rows
// flip their value, and any other row opens a pick list.
void DetailPanel::cellButton()
{
    if (!RS().laboratory())
        return;
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid() || model_->rows.empty())
        return;
    const TemplateRow& r = model_->rows[size_t(i.row())];
    if (r.formatz == FmtLocked) {
        editNormalValues(true);
        return;
    }
    // The value is flipped at once, with no list shown.
    if (r.formatz == FmtYesNo || r.formatz == FmtReactive) {
        model_->setValue(i.row(), ToggleCell(r.formatz, r.valuez));
        return;
    }
    // The list kind is the template number minus 20, so template 23 asks for kind 3.
    showPickList(templateNo() - 20, r.nums, r.valuez);
}

// An empty list shows nothing and leaves `pickKind_` unchanged.
void DetailPanel::showPickList(int kind, int row, const QString& text)
{
    const Result<PickList> list = PutPopList(tarn::ResultDbPath(KindLab), G().TarnFileDb, kind, row, text);
    if (!list) {
        boxes::Warning(list.error());
        return;
    }
    if (list->entries.isEmpty())
        return;
    pickKind_ = kind;
    pickList_->clear();
    for (int i = 0; i < list->entries.size(); ++i) {
        auto* item = new QListWidgetItem(list->entries[i], pickList_);
        // Each entry keeps its licence number, or 0 when the list has no licences. `pick` reads it
        // back for HIV templates.
        item->setData(Qt::UserRole, list->licences.empty() ? 0 : list->licences[size_t(i)]);
    }
    pickList_->setCurrentRow(list->selected);
    const int left = grid_->x() + grid_->columnViewportPosition(1);
    const int width = grid_->columnWidth(1);
    // Signatory lists cover the value column over the full grid height, the pathologists' list one
    // pixel lower.
    if (kind == kPickMedtechs || kind == kPickPathologists) {
        pickList_->setGeometry(left, grid_->y() + (kind == kPickPathologists ? 1 : 0), width, grid_->height());
    } else {
        // A value list starts under the current row and reaches the grid's bottom, at least 60
        // pixels tall even near the bottom.
        const QModelIndex i = grid_->currentIndex();
        const int top = grid_->y() + grid_->horizontalHeader()->height() + grid_->rowViewportPosition(i.row()) +
                        grid_->rowHeight(i.row());
        pickList_->setGeometry(left, top, width, std::max(60, grid_->y() + grid_->height() - top));
    }
    pickList_->show();
    pickList_->raise();
    pickList_->setFocus();
}

// Applies the chosen entry of the open pick list and hides the list either way.
void DetailPanel::pick()
{
    QListWidgetItem* item = pickList_->currentItem();
    pickList_->hide();
    if (!item)
        return;
    ResultState& s = RS();
    const QString entry = item->text();
    // A signatory pick changes the global `RS()` state for every later record, not only this one.
    if (pickKind_ == kPickMedtechs || pickKind_ == kPickPathologists) {
        if (pickKind_ == kPickMedtechs) {
            s.MedtechName = entry;
            s.MedtechTitle = GetPersonSetting(keys::kMedtechTitles, entry, entry);
            s.MedtechLicNo = GetPersonSetting(keys::kMedtechLicences, entry, {});
            s.MedtechHivCertNo = GetPersonSetting(keys::kMedtechHivCerts, entry, {});
            s.MedtechHivCertExp = GetPersonSetting(keys::kMedtechHivExpiry, entry, dates::ShortDate(clock::Today()));
            // Template 39 also takes the certificate number into row number 9 and its expiry into
            // row number 10.
            if (templateNo() == 39) {
                for (int i = 0; i < int(model_->rows.size()); ++i) {
                    if (model_->rows[size_t(i)].nums == 9)
                        model_->setValue(i, s.MedtechHivCertNo);
                    else if (model_->rows[size_t(i)].nums == 10)
                        model_->setValue(i, s.MedtechHivCertExp);
                }
            }
        } else {
            s.PathologistName = entry;
            keys::Pathologist.set(entry);
            s.PathologistTitle = GetPersonSetting(keys::kPathologistTitles, entry, entry);
            s.PathologistLicNo = GetPersonSetting(keys::kPathologistLicences, entry, {});
        }
        showRecordLines();
        grid_->setFocus();
        return;
    }
    // Value picks need a current cell; without one the choice is dropped.
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid())
        return;
    // `ShapePickedValue` may refuse an entry (nullopt), and the model may refuse the value. In
    // both cases the cursor stays on the row.
    const auto v = ShapePickedValue(cellContext(i.row()), entry);
    grid_->setFocus();
    if (!v)
        return;
    if (!model_->setValue(i.row(), *v))
        return;
    // After a value is taken, the cursor moves to the row chosen by `NextRowAfterEnter`, if there
    // is one.
    const int next = NextRowAfterEnter(model_->rows, i.row());
    if (next >= 0)
        grid_->setCurrentIndex(model_->index(next, 1));
    // An HIV template fills row number 8 after the pick with the entry's licence, or empties it
    // when the licence is 0.
    if (HivTemplate(templateName()) && next >= 0 && model_->rows[size_t(next)].nums == 8) {
        const qint64 licence = item->data(Qt::UserRole).toLongLong();
        model_->setValue(next, licence > 0 ? QString::number(licence) : QString());
    }
}

// Returns true when the key was used. The checks run in order: open cell editor, pick list, normal
// value editor, panel shortcuts.
bool DetailPanel::handleKey(int key)
{
    // An open cell editor keeps Esc (cancel) for itself; Enter writes its value and, when the
    // value was taken, moves on as Enter does on the grid, so a column of values is typed
    // value, Enter, value, Enter.
    if (QWidget* f = window()->focusWidget(); f && f != grid_ && grid_->isAncestorOf(f)) {
        // Returning false lets Esc reach the editor, which cancels.
        if (key == Qt::Key_Escape)
            return false;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // If `writes_` did not change, the value was refused and the cursor stays on that row.
            const int before = writes_;
            commitPendingEdit();
            if (writes_ != before)
                if (const int next = NextRowAfterEnter(model_->rows, grid_->currentIndex().row()); next >= 0)
                    grid_->setCurrentIndex(model_->index(next, 1));
            return true;
        }
    }
    // While the list is open, keys other than Esc and Enter go on to the list itself.
    if (pickList_->isVisible()) {
        if (key == Qt::Key_Escape) {
            pickList_->hide();
            grid_->setFocus();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pick();
            return true;
        }
        return false;
    }
    // The normal value editor gets all keys while it is visible.
    if (nvEditor_->isVisible())
        return nvEditor_->handleKey(key);
    switch (key) {
    case Qt::Key_F1: editNormalValues(false); return true;
    case Qt::Key_F10: editNormalValues(true); return true;
    case Qt::Key_F2: save(); return true;
    // F4 is used up even while deleting is disabled, so it does nothing else.
    case Qt::Key_F4:
        if (deleteButton_->isEnabled())
            removeResult();
        return true;
    case Qt::Key_Escape: leave(); return true;
    case Qt::Key_Insert: cellButton(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const int next = NextRowAfterEnter(model_->rows, grid_->currentIndex().row()); next >= 0)
            grid_->setCurrentIndex(model_->index(next, 1));
        return true;
    default: return false;
    }
}

// Stores the grid's values for the record, then prints or closes according to the kind and the
// answer.
void DetailPanel::save()
{
    ResultState& s = RS();
    // Committed first so a value still in the editor is part of `r.rows`.
    commitPendingEdit();
    SaveRequest r;
    r.resultKind = s.ResultKind;
    r.laboratory = s.laboratory();
    r.fileNo = record_.CurrentFileNo;
    r.seqNo = record_.SeqNo;
    r.year = s.WorkDate.year();
    r.templateNo = templateNo();
    r.templateName = templateName();
    r.pediaEcho = s.ResultKind == KindEcho && templateList_->currentIndex() == 1;
    r.mode = mode_;
    r.rows = model_->rows;
    r.medtechName = s.MedtechName;
    r.pathologistName = s.PathologistName;
    r.shown = record_.Shown;
    // A refused save goes to `refused`, which may reload the record and put the typed values back.
    const Result<SaveOutcome> saved = SaveStructured(resultDb(), r);
    if (!saved) {
        refused(saved.error(), SaveRelies(r));
        return;
    }
    // With no template rows nothing is stored and the panel stays as it was.
    if (saved->emptyTemplate) {
        boxes::Warning(QStringLiteral("The result template has no rows. Nothing was saved."));
        return;
    }
    renewed(saved->shown);
    // What was typed is stored now.
    valuesShownAreStored();
    redisplay_ = true;
    // Tray 3 after values were stored, 0 when none were. Non-laboratory kinds set it to 2 before
    // printing.
    printTray_ = saved->stored > 0 ? 3 : 0;
    if (saved->stored > 0)
        templateList_->hide();
    stored_ = saved->stored > 0;
    setButtonsFor(stored_);
    layoutPanel();
    // Outside the laboratory, a save with no values leaves the panel open. Otherwise the panel
    // closes and the imaging result prints to `PrintTo(0)`.
    if (!s.laboratory()) {
        if (saved->stored == 0) {
            boxes::Warning(QStringLiteral("There's no Result Value encoded. Saving not successful."));
            grid_->setFocus();
            return;
        }
        closePanel(false);
        printTray_ = 2;
        printImaging(0, reload_ ? reload_() : record_);
        return;
    }
    // Answer 1 closes the panel and prints to `PrintTo(1)`. Answer 2 prints to `PrintTo(0)` and
    // leaves the panel open. Any other answer reloads and closes with a redisplay.
    const int answer = boxes::QuestionWithCancel(
        QStringLiteral("Result successfully saved.\r\n\r\nSelect printing option:\r\n\r\n"
                       "Yes = Output to Printer and Exit\r\nNo = Output to Screen\r\nCancel = Exit Without Printing"),
        boxes::Default::No, this);
    if (answer == 1) {
        closePanel(false);
        printLab(1, record_);
    } else if (answer == 2) {
        printLab(0, record_);
    } else {
        loadGrid(false);
        closePanel(true);
    }
}

// Does nothing when no cell editor inside the grid has the focus.
void DetailPanel::commitPendingEdit()
{
    // The cell editor writes its value when it loses the focus.
    if (QWidget* f = window()->focusWidget(); f && f != grid_ && grid_->isAncestorOf(f))
        grid_->setFocus();
}

// Deletes the stored values after a confirmation that defaults to No.
void DetailPanel::removeResult()
{
    if (!boxes::Question(
            QStringLiteral("Warning!!! Continue with caution...\r\n\r\nDo you really want to Delete current result values?"),
            boxes::Default::No, this))
        return;
    const ResultState& s = RS();
    // A refusal leaves the values in place; `refused` decides what the screen shows.
    const Result<ShownRecord> d =
        DeleteStructured(resultDb(), record_.CurrentFileNo, record_.SeqNo, s.WorkDate.year(), record_.Shown);
    if (!d) {
        refused(d.error(), DeleteRelies());
        return;
    }
    renewed(d.value());
    redisplay_ = true;
    // With no values stored, the template may be chosen again: by item code for the laboratory,
    // the adult entry for echo.
    if (s.ResultKind == KindLab) {
        templateList_->setCurrentIndex(labKindEntry(record_));
        templateList_->show();
        warnIfFailed(CleanStatDyna(TemplateDbPath(true), -10));
    } else if (s.ResultKind == KindEcho) {
        templateList_->setCurrentIndex(0);
        templateList_->show();
    }
    loadGrid(true);
}

// `closePanel(true)` still reports a redisplay if an earlier save, delete or date change stored
// something.
void DetailPanel::leave()
{
    // Edits not saved are dropped: the grid is loaded again from the stored rows alone. A new
    // result on a static template would otherwise keep what was typed, and the preview and the
    // next print would show it.
    if (RS().ResultKind == KindLab)
        warnIfFailed(CleanStatDyna(TemplateDbPath(true), -10));
    loadGrid(false);
    closePanel(true);
}

// The patient line and the signatory line both come from the state at the time of the call.
// `putBack` and `pick` call this again after changing that state.
void DetailPanel::showRecordLines()
{
    const ResultState& s = RS();
    sigLab_->setText(record_.PatientLine);
    // Only the laboratory line carries licence numbers.
    if (s.laboratory())
        signatoryNames_->setText(s.MedtechName + QStringLiteral(" - ") + s.MedtechLicNo + QStringLiteral(" & ") +
                                 s.PathologistName + QStringLiteral(" - ") + s.PathologistLicNo);
    else
        signatoryNames_->setText(s.MedtechName + QStringLiteral(" - ") + s.PathologistName);
    if (isVisible())
        layoutPanel();
}

// Asks until the user cancels or leaves the answer empty, a valid date is stored, or a refusal
// does not keep the record.
void DetailPanel::askEncodingDate(QString answer)
{
    // The prompt is built on each pass, since a refusal may have reloaded `record_` with another
    // current date.
    for (;;) {
        const QString prompt = QStringLiteral("Enter Date of Result Encoding:\r\n\r\nCurrent Value is ") + record_.ResultInfo[2] +
                               QLatin1Char('.');
        if (!boxes::InputBox(prompt, answer, this) || answer.trimmed().isEmpty())
            return;
        // An invalid date warns and asks again with the same text.
        const auto d = ParseShortOrAny(answer);
        if (!d) {
            boxes::Warning(QStringLiteral("Invalid Date Value. Please enter a valid one."));
            continue;
        }
        const Result<ShownRecord> w =
            SetEncodingDate(resultDb(), record_.CurrentFileNo, record_.SeqNo, RS().WorkDate.year(), *d, record_.Shown);
        if (!w) {
            // Refused over a record changed elsewhere, the date typed is asked again over the
            // record as it is now, its current value in the question.
            if (refused(w.error(), EncodingDateRelies()) == Refusal::Kept && isVisible())
                continue;
            return;
        }
        renewed(w.value());
        redisplay_ = true;
        // The stored date is kept in `ResultInfo[2]` in long form, so the next prompt shows it.
        record_.ResultInfo[2] = dates::LongDate(*d);
        return;
    }
}

// Captures what this screen holds that the stored record may lack, for `putBack` after a reload.
DetailPanel::Typed DetailPanel::typedNow() const
{
    const ResultState& s = RS();
    Typed t;
    t.templateNo = templateNo();
    // The order here is the order `putBack` reads back, index 0 to 7.
    t.signatories = {s.MedtechName,      s.MedtechTitle,    s.MedtechLicNo,     s.MedtechHivCertNo,
                     s.MedtechHivCertExp, s.PathologistName, s.PathologistTitle, s.PathologistLicNo};
    // A row counts as typed when its value differs from the loaded one or its number was not
    // loaded at all.
    for (const TemplateRow& r : model_->rows)
        if (const auto l = loaded_.find(r.nums); l == loaded_.end() || l->second != r.valuez)
            t.rows.push_back(r);
    // The current row is kept by its number, which survives a reload while its position may not.
    if (const QModelIndex i = grid_->currentIndex(); i.isValid() && i.row() < int(model_->rows.size()))
        t.currentNums = model_->rows[size_t(i.row())].nums;
    return t;
}

// Puts typed values and signatories over a freshly loaded record. Returns the typed rows that
// found no place.
std::vector<TemplateRow> DetailPanel::putBack(const Typed& typed)
{
    // The template is switched back only while the list is visible and the typed template is among
    // its entries.
    if (typed.templateNo != templateNo() && templateList_->isVisible()) {
        // The record has no values stored yet: the template chosen here stays chosen.
        if (const int entry = templateList_->findData(typed.templateNo); entry >= 0) {
            templateList_->setCurrentIndex(entry);
            if (RS().ResultKind == KindLab)
                warnIfFailed(CleanStatDyna(TemplateDbPath(true), templateNo()));
            loadGrid(false);
        }
    }
    // The signatories are restored even when no row can be placed.
    ResultState& s = RS();
    // The signatories chosen on this screen, which the record shown now may name otherwise.
    s.MedtechName = typed.signatories[0];
    s.MedtechTitle = typed.signatories[1];
    s.MedtechLicNo = typed.signatories[2];
    s.MedtechHivCertNo = typed.signatories[3];
    s.MedtechHivCertExp = typed.signatories[4];
    s.PathologistName = typed.signatories[5];
    s.PathologistTitle = typed.signatories[6];
    s.PathologistLicNo = typed.signatories[7];
    showRecordLines();
    // The laboratory's save signs the record: marked where the record names others now.
    const bool otherDoctor = !record_.Doctor.isEmpty() && record_.Doctor != s.MedtechName;
    const bool otherDesignation = !record_.Designation.isEmpty() && record_.Designation != s.PathologistName;
    if (s.laboratory() && (otherDoctor || otherDesignation))
        ui::MarkKept(signatoryNames_, record_.Doctor + QStringLiteral(" & ") + record_.Designation);
    // The loaded template still differs, so no typed row can be placed.
    if (typed.templateNo != templateNo())
        return typed.rows;  // the record holds another template's values now
    std::vector<TemplateRow> unplaced;
    for (const TemplateRow& t : typed.rows) {
        int row = -1;
        // Rows are matched by number; when numbers repeat, the last match wins.
        for (int i = 0; i < int(model_->rows.size()); ++i)
            if (model_->rows[size_t(i)].nums == t.nums)
                row = i;
        if (row < 0) {
            unplaced.push_back(t);
            continue;
        }
        // A value equal to the one now stored needs no placing and is not marked.
        const QString storedNow = model_->rows[size_t(row)].valuez;
        if (storedNow == t.valuez)
            continue;
        // A taken value is marked with the stored value it covers. A refused one is reported as
        // unplaced.
        if (model_->setValue(row, t.valuez))
            model_->keep(row, storedNow);
        else
            unplaced.push_back(t);
    }
    return unplaced;
}

// The last row with that number becomes current. With no match the cursor stays, and the grid
// takes the focus either way.
void DetailPanel::focusRow(int nums)
{
    for (int i = 0; i < int(model_->rows.size()); ++i)
        if (model_->rows[size_t(i)].nums == nums)
            grid_->setCurrentIndex(model_->index(i, 1));
    grid_->setFocus();
}

// Handles a refused write in three ways. Failed: the record is unchanged, so a warning. Gone: the
// record disappeared or moved, so typed text is offered and the panel closes. Kept: the record was
// reloaded, and typed values are put back when the panel was open.
DetailPanel::Refusal DetailPanel::refused(const QString& message, const Relies& relies)
{
    // The record's state in the database is compared with `record_.Shown` for the parts named in
    // `relies`.
    if (record_.Shown.check(resultDb(), relies) == db::AsShown::State::Same) {
        // Not another workstation's change (the file in use, a serial another result holds):
        // nothing on the screen changes.
        boxes::Warning(message, this);
        if (isVisible())
            grid_->setFocus();
        return Refusal::Failed;
    }
    // The typed values are taken before `showAsNow_` runs, since the reload replaces the grid.
    const bool open = isVisible();
    const Typed typed = open ? typedNow() : Typed();
    const qint64 shownRow = record_.Shown.record.rowid();
    // The editor shows the record as it is now; recordDisplayed loads it into the grid.
    const RecordNow asNow = showAsNow_ ? showAsNow_() : RecordNow{db::AsShown::State::Same, std::nullopt};
    const std::optional<RecordView>& now = asNow.record;
    auto lines = [](const std::vector<TemplateRow>& rows) {
        QStringList out;
        for (const TemplateRow& r : rows)
            out << r.fieldz.trimmed() + QStringLiteral(": ") + ValueBeforeMark(r.valuez);
        return out.join(QLatin1Char('\n'));
    };
    // A different row id means the record shown now is another record.
    if (!now || now->Shown.record.rowid() != shownRow) {
        const QString why = record_.Shown.goneText(message, asNow.state);
        if (!typed.rows.empty())
            ui::OfferKeptText(why, lines(typed.rows), this);
        else
            boxes::Warning(why, this);
        // The laboratory's template data is cleaned as when leaving.
        if (RS().ResultKind == KindLab)
            warnIfFailed(CleanStatDyna(TemplateDbPath(true), -10));
        if (isVisible())
            closePanel(false);
        return Refusal::Gone;
    }
    // A closed panel has nothing typed to put back, so only the message is shown.
    if (!open) {
        boxes::Warning(message, this);
        return Refusal::Kept;
    }
    // `putBack` needs the grid reloaded by `showAsNow_` through `recordDisplayed`.
    const std::vector<TemplateRow> unplaced = putBack(typed);
    // The kept-input sentence is added only when some value or the signatory line was marked.
    const bool kept = model_->anyKept() || ui::IsKept(signatoryNames_);
    if (!unplaced.empty())
        ui::OfferKeptText(message, lines(unplaced), this);
    else
        boxes::Warning(kept ? message + QStringLiteral("\n\n") + ui::KeptInputSentence() : message, this);
    // The typed current row becomes current again; a row number of 0 from a default `Typed`
    // usually matches nothing.
    focusRow(typed.currentNums);
    return Refusal::Kept;
}

// Each successful write renews `record_.Shown`, so later checks compare against the newest state,
// and listeners are told.
void DetailPanel::renewed(const ShownRecord& shown)
{
    record_.Shown = shown;
    emit recordRenewed(shown);
}

// Hides the panel with its pick list and editor, and reports whether the record should be shown
// again.
void DetailPanel::closePanel(bool redisplay)
{
    pickList_->hide();
    nvEditor_->hide();
    hide();
    // A redisplay is reported only when the caller asks for one and something was stored since
    // `open`; the flag is then cleared.
    const bool again = redisplay && redisplay_;
    redisplay_ = false;
    emit closed(again);
}

// The help label shows 5 at once, and the timer's first tick comes a second later.
void DetailPanel::startCountdown()
{
    countdown_ = 0;
    helpLabel_->setText(QStringLiteral("Clearing memory in: 5"));
    helpLabel_->show();
    helpLabel_->raise();
    emit printButtonsLocked(true);
    countdownTimer_->start();
}

// `to` goes to `PrintTo` unchanged.
void DetailPanel::printLab(int to, const RecordView& record)
{
    const report::Outcome o = PrintLabResult(record, {templateNo(), templateName()}, PrintTo(to));
    // The countdown starts only after a successful print to `PrintTo(1)`, with result pictures on
    // and a template that has an ID picture section.
    if (o && to == 1 && keys::ResultPictures.get() && IdPictureSection(templateName()))
        startCountdown();
}

// `printFormat_` is asked only when set; otherwise `o.printFormat` keeps its default.
void DetailPanel::printImaging(int to, const RecordView& record)
{
    ImagingPrintOptions o;
    o.printTray = printTray_;
    // Tray 1 gives the short ultrasound form; any other tray gives the detailed one.
    o.detailedUltrasound = printTray_ != 1;
    if (printFormat_)
        o.printFormat = printFormat_();
    o.templateNo = templateNo();
    o.templateName = templateName();
    PrintImagingResult(record, PrintTo(to), o);
}

// Buttons 0 and 3 use tray 1, and 1 and 2 use tray 2. Buttons 0 and 1 print to `PrintTo(1)`, and 2
// and 3 to `PrintTo(0)`.
void DetailPanel::printRequest(int button, const RecordView& record)
{
    printTray_ = button == 0 || button == 3 ? 1 : 2;
    const bool print = button == 0 || button == 1;
    // The stored values loaded into the grid stay those of the record it holds.
    const db::AsShown loaded = record_.Shown.details;
    const bool sameRecord = record_.Shown.record.rowid() == record.Shown.record.rowid();
    record_ = record;
    if (sameRecord)
        record_.Shown.details = loaded;
    // Imaging kinds and laboratory buttons 0 and 3 print without storing anything.
    if (!RS().laboratory() || button == 0 || button == 3) {
        printImaging(print ? 1 : 0, reload_ ? reload_() : record);
        return;
    }
    // The laboratory's detail print stores the grid's values first.
    SaveRequest r;
    // `laboratory` and the signatory names are not set on this request, and `signRecord` is false,
    // so the save leaves the signatures as they were.
    const ResultState& s = RS();
    r.resultKind = s.ResultKind;
    r.fileNo = record.CurrentFileNo;
    r.seqNo = record.SeqNo;
    r.year = s.WorkDate.year();
    r.templateNo = templateNo();
    r.templateName = templateName();
    r.mode = mode_;
    r.signRecord = false;
    r.shown = record_.Shown;
    // The values come from the template database as loaded, not from the model, so a value still
    // in an open editor is not included.
    const auto rows = ReadGridRows(templateDb(), r.templateNo, record.MaleClient);
    r.rows = rows ? rows.value() : std::vector<TemplateRow>();
    const Result<SaveOutcome> saved = SaveStructured(resultDb(), r);
    if (!saved) {
        refused(saved.error(), SaveRelies(r));
        return;
    }
    if (saved->emptyTemplate) {
        boxes::Warning(QStringLiteral("The result template has no rows. Nothing was printed."));
        return;
    }
    renewed(saved->shown);
    // Stored values fix the template, so the list is hidden as after `save`.
    if (saved->stored > 0)
        templateList_->hide();
    printLab(print ? 1 : 0, record);
}

}  // namespace tarn::results
