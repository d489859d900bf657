/*
 * Lets the user build a package's list of procedures. maker_ holds the lines, totals, search and
 * save, and refresh rebuilds the grid and the totals from it after every change. The search panel
 * is laid over the list while a procedure is being picked. Keys reach the commands three ways:
 * previewKey for the window, and eventFilter for the list and for the search box. enableButtons
 * sets which commands may run, and each command checks its own button first, so a key obeys the
 * same state as a click.
 */
#include "packageform.h"

#include "panellook.h"
#include "textgridmodel.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/boxes.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/widgets.h"
#include "framework/ui/wrappedtext.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace tarn::central::library {

namespace {

// Makes a bold white label and places it by twips; the caller sets alignment or background where
// needed.
QLabel* label(QWidget* parent, const QString& text, double size, long l, long t, long w, long h)
{
    auto* x = new ui::PlainLabel(text, parent);
    ui::SetFont(x, size, true);
    ui::SetColors(x, {}, Qt::white);
    ui::PopupForm::placeTwips(x, l, t, w, h);
    return x;
}

// Rows are read-only and picked whole, so currentIndex().row() always names a whole line.
QTableView* grid(QWidget* parent, TextGridModel* model)
{
    QTableView* g = PanelGrid(parent, model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    return g;
}

// There is one caption per column of the package's list; only the first six get a width below, and
// the last takes what remains.
const QStringList kLineCaptions = {QStringLiteral(" Procedure"), QStringLiteral(" Type"), QStringLiteral("QTY"), QStringLiteral(" Unit"),
                                   QStringLiteral("Cash  Price "), QStringLiteral("Proc  Discount"), QStringLiteral("Amount ")};
// Holds one flag per caption in kLineCaptions, passed to the model's fill; QTY, Cash Price, Proc
// Discount and Amount are the flagged columns.
const std::vector<bool> kLineAmounts = {false, false, true, false, true, true, true};
const QStringList kFoundCaptions = {QStringLiteral(" Procedure Name"), QStringLiteral(" Type")};

}  // namespace

PackageForm::PackageForm(const QString& packCode, const QString& packName, db::AsShown package, QWidget* parent)
    : PopupForm(QStringLiteral("POSForm"), parent), maker_(G().Temp3Db, packCode, packName, std::move(package))
{
    setKeyPreview(true);
    setIgnoreKeysWhileSliding(true);
    setColorKey(QStringLiteral("POSMenu"), 0x800000);
    setSizeTwips(14370, 10170);
    addTitleBar(QStringLiteral("Package Name: ") + packName + QStringLiteral("  "));
    lineRows_ = new TextGridModel(this);
    lineRows_->fill(kLineCaptions, {}, kLineAmounts, {});
    lines_ = grid(this, lineRows_);
    ui::WrapLongTexts(lines_);
    placeTwips(lines_, 240, 720, 13890, 6600);
    // These are widths for columns 0..5 only; Amount is the last section, which PanelGrid
    // stretches to the grid's edge.
    const long widths[6] = {4600, 2400, 700, 900, 1600, 1600};
    for (int i = 0; i < 6; ++i)
        lines_->setColumnWidth(i, ui::Px(widths[i]));
    lines_->installEventFilter(this);
    connect(lines_, &QTableView::doubleClicked, this, [this] { openSearch(); });
    countsLine_ = label(this, QString(), 10, 240, 7440, 7000, 360);
    label(this, QStringLiteral("Gross Amount:"), 10, 8400, 7440, 2400, 360);
    grossLab_ = label(this, QString(), 11, 10800, 7440, 3300, 360);
    label(this, QStringLiteral("Gross Discount:"), 10, 8400, 7860, 2400, 360);
    discLab_ = label(this, QString(), 11, 10800, 7860, 3300, 360);
    label(this, QStringLiteral("Net Amount:"), 12, 8400, 8280, 2400, 420);
    netLab_ = label(this, QString(), 14, 10800, 8280, 3300, 420);
    for (QLabel* l : {grossLab_, discLab_, netLab_})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::SetColors(netLab_, ui::Bgr(0x808000), Qt::white);
    netLab_->setAutoFillBackground(true);
    // Slot 4 is skipped, so buttons_[4] stays null; enableButtons and the connects below touch
    // only 0, 1, 2, 3, 5 and 6.
    const std::pair<int, const char*> captions[] = {{0, "QUIT = ESC"},       {1, "PROC LOOKUP = F1"}, {2, "VOID PROC = F2"},
                                                    {3, "VOID ALL = F3"},    {5, "PROC RATE = F5"},
                                                    {6, "SAVE DETAILS TO SELECTED PACKAGE = F9"}};
    // The row of buttons spans the list's width; each takes its caption's width and an equal
    // share of what is left, so that no caption loses the key it names.
    std::vector<int> need;
    for (const auto& [i, text] : captions) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        ui::SetFont(b, 8, true);
        b->setFocusPolicy(Qt::NoFocus);
        need.push_back(b->fontMetrics().horizontalAdvance(b->text()) +
                       2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b) + ui::Px(120));
        buttons_[size_t(i)] = b;
    }
    const int gap = ui::Px(100);
    int left = ui::Px(240);
    // This is what the row's width leaves after five gaps and every caption's need. For example,
    // if it comes to 600 px, each of the six buttons grows by 100.
    int spare = ui::Px(13890) - gap * int(need.size() - 1);
    for (int w : need)
        spare -= w;
    for (size_t k = 0; k < need.size(); ++k) {
        // When captions already need more than the width, spare is clamped to 0, so each button
        // keeps its need and the row runs past the list. Integer division leaves any remainder as
        // empty space at the right.
        const int w = need[k] + std::max(0, spare) / int(need.size());
        // need[k] belongs to captions[k], so its index, not k, picks the button slot.
        buttons_[size_t(captions[k].first)]->setGeometry(left, ui::Px(9000), w, ui::Px(600));
        left += w + gap;
    }
    connect(buttons_[0], &QPushButton::clicked, this, [this] { close(); });
    connect(buttons_[1], &QPushButton::clicked, this, &PackageForm::openSearch);
    connect(buttons_[2], &QPushButton::clicked, this, &PackageForm::voidLine);
    connect(buttons_[3], &QPushButton::clicked, this, &PackageForm::voidAll);
    connect(buttons_[5], &QPushButton::clicked, this, &PackageForm::changePrice);
    connect(buttons_[6], &QPushButton::clicked, this, &PackageForm::saveDetails);

    // The look-up panel stays hidden until openSearch shows it and raises it over the list.
    searchPanel_ = new QFrame(this);
    searchPanel_->setFrameShape(QFrame::Panel);
    searchPanel_->setFrameShadow(QFrame::Raised);
    searchPanel_->setAutoFillBackground(true);
    ui::SetColors(searchPanel_, ui::Bgr(0x404000), Qt::white);
    placeTwips(searchPanel_, 0, 0, 11400, 7200);
    searchText_ = new QLineEdit(searchPanel_);
    ui::SetFont(searchText_, 11, true);
    placeTwips(searchText_, 120, 120, 11160, 420);
    // The filter lets the arrows and page keys move the found rows while the typing stays in the
    // box.
    searchText_->installEventFilter(this);
    // textEdited fires only on the user's typing, not on clear(), so openSearch runs its own first
    // search.
    connect(searchText_, &QLineEdit::textEdited, this, [this] { runSearch(); });
    foundRows_ = new TextGridModel(this);
    foundRows_->fill(kFoundCaptions, {}, {}, {});
    found_ = grid(searchPanel_, foundRows_);
    ui::WrapLongTexts(found_);
    found_->setColumnWidth(0, ui::Px(7400));
    placeTwips(found_, 120, 660, 11160, 5400);
    connect(found_, &QTableView::doubleClicked, this, [this] { addHighlighted(); });
    // The procedure's button adds it as well; a click beside it only picks the row.
    auto* buttons = new ui::CellButtonDelegate(found_, [](const QModelIndex& i) {
        return i.column() == 0 ? ui::CellButtonDelegate::Button::Push : ui::CellButtonDelegate::Button::None;
    });
    connect(buttons, &ui::CellButtonDelegate::pressed, this, [this] { addHighlighted(); });
    // Any move of the current found row shows that procedure's cash rate.
    connect(found_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { putPrice(); });
    priceLab_ = label(searchPanel_, QString(), 14, 120, 6160, 5400, 420);
    ui::SetColors(priceLab_, {}, ui::Bgr(0x80C0FF));
    addButton_ = new QPushButton(QStringLiteral("ADD ITEM  = F8"), searchPanel_);
    addButton_->setFocusPolicy(Qt::NoFocus);
    placeTwips(addButton_, 5640, 6160, 2760, 600);
    auto* finish = new QPushButton(QStringLiteral("FINISHED = ESC"), searchPanel_);
    finish->setFocusPolicy(Qt::NoFocus);
    placeTwips(finish, 8520, 6160, 2760, 600);
    connect(addButton_, &QPushButton::clicked, this, &PackageForm::addHighlighted);
    connect(finish, &QPushButton::clicked, this, &PackageForm::closeSearch);
    ui::CenterControl(this, searchPanel_);
    searchPanel_->hide();
    loadFormLook();
    startFormAnimation(formColor(), Qt::black);
}

// A failed Open is only reported; refresh still runs, and a failed read of the lines shows an
// empty list.
void PackageForm::firstActivated()
{
    if (auto opened = maker_.Open(); !opened)
        ui::ShowShortMessage(opened.error(), 1, 1);
    refresh();
    lines_->setFocus();
}

// current is the id of the line to select after the rebuild. When no line has that id, or the
// default 0 is passed, the first row is selected.
void PackageForm::refresh(qint64 current)
{
    auto lines = maker_.Lines();
    shown_ = lines ? lines.value() : std::vector<PackLine>{};
    std::vector<QStringList> rows;
    int at = 0;
    for (int r = 0; r < int(shown_.size()); ++r) {
        const PackLine& l = shown_[size_t(r)];
        // Each line counts as one PROC. Amount is price minus discount, worked out on the money
        // type after converting both doubles.
        rows.push_back({l.description, l.type, QStringLiteral("1"), QStringLiteral("PROC"), money::Format(l.price), money::Format(l.discount),
                        money::Format(money::FromDouble(l.price) - money::FromDouble(l.discount))});
        if (l.id == current)
            at = r;
    }
    lineRows_->fill(kLineCaptions, std::move(rows), kLineAmounts, {});
    GrowRowsForLongText(lines_);
    if (!shown_.empty())
        lines_->selectRow(at);
    const PackTotals t = maker_.Totals().valueOr(PackTotals{});
    countsLine_->setText(QStringLiteral("Proc Count: ") + QLocale(QLocale::English).toString(t.count) + QStringLiteral("   Total QTY: ") +
                     money::Format(t.qty));
    grossLab_->setText(money::Format(t.gross));
    discLab_->setText(money::Format(t.discount));
    netLab_->setText(money::Format(t.net()));
    // Mode 1 applies while the look-up is open, mode 3 for an empty package and mode 2 otherwise.
    enableButtons(searchOpen() ? 1 : shown_.empty() ? 3 : 2);
}

QString PackageForm::netText() const
{
    return netLab_->text();
}

bool PackageForm::searchOpen() const
{
    return !searchPanel_->isHidden();
}

// Mode 2 enables every button and mode 3 only quit, look-up and save; any other value, such as 1,
// disables all of them.
void PackageForm::enableButtons(int opts)
{
    for (int i : {0, 1, 2, 3, 5, 6})
        buttons_[size_t(i)]->setEnabled(opts == 2 || (opts == 3 && (i == 0 || i == 1 || i == 6)));
}

// Returns 0 when no valid row is current.
qint64 PackageForm::currentId() const
{
    const int r = lines_->currentIndex().row();
    return r >= 0 && r < int(shown_.size()) ? shown_[size_t(r)].id : 0;
}

// Searches on the box's text; a failed search shows no rows. The first row found is selected, and
// putPrice then shows its rate or NOT FOUND.
void PackageForm::runSearch()
{
    auto rows = maker_.Search(searchText_->text());
    results_ = rows ? rows.value() : std::vector<PackSearchRow>{};
    std::vector<QStringList> shown;
    for (const PackSearchRow& found : results_)
        shown.push_back({found.description, found.type});
    foundRows_->fill(kFoundCaptions, std::move(shown), {}, {});
    GrowRowsForLongText(found_);
    if (!results_.empty())
        found_->selectRow(0);
    putPrice();
}

// Shows the rate of the current found row, prefixed with P, or NOT FOUND when there is no row.
void PackageForm::putPrice()
{
    const int r = found_->currentIndex().row();
    if (results_.empty() || r < 0) {
        priceLab_->setText(QStringLiteral("NOT FOUND"));
        return;
    }
    const Result<double> rate = PackageMaker::CashRate(results_[size_t(r)].codes);
    priceLab_->setText(rate ? QStringLiteral("P") + money::Format(rate.value()) : QStringLiteral("(cannot be read)"));
    priceLab_->setToolTip(ui::PlainTip(rate.error()));
}

// The enabled check makes F1, Enter, Space and double-click all follow the button state; while the
// panel is open, button 1 is off, so these do nothing.
void PackageForm::openSearch()
{
    if (!buttons_[1]->isEnabled())
        return;
    searchText_->clear();
    runSearch();
    // An empty search over an empty text means the items database has nothing to offer, so the
    // panel is not opened.
    if (results_.empty()) {
        ui::ShowShortMessage(kCrLf + QStringLiteral("There's no recorded items in the Items Database."), 1, 1);
        return;
    }
    enableButtons(1);
    // The list is disabled so that it takes no keys or clicks while the panel covers it.
    lines_->setEnabled(false);
    searchPanel_->show();
    searchPanel_->raise();
    searchText_->setFocus();
}

void PackageForm::closeSearch()
{
    // The package's list takes the keys back before the look-up goes, so that its box, hidden,
    // keeps none of them.
    lines_->setEnabled(true);
    lines_->setFocus();
    searchPanel_->hide();
    enableButtons(shown_.empty() ? 3 : 2);
}

// Adds the current found row. With no row it only closes the look-up.
void PackageForm::addHighlighted()
{
    const int r = found_->currentIndex().row();
    if (results_.empty() || r < 0) {
        closeSearch();
        return;
    }
    // The new line's id is passed to refresh so it is selected; a failed add is reported, and the
    // refresh then selects the first row.
    auto added = maker_.Add(results_[size_t(r)]);
    if (!added)
        ui::ShowShortMessage(added.error(), 1, 1);
    searchPanel_->hide();
    lines_->setEnabled(true);
    refresh(added.valueOr(0));
    lines_->setFocus();
}

// Removes the current line and keeps the cursor at the same row position.
void PackageForm::voidLine()
{
    const int r = lines_->currentIndex().row();
    if (!buttons_[2]->isEnabled() || r < 0)
        return;
    if (auto done = maker_.Remove(currentId()); !done)
        ui::ShowShortMessage(done.error(), 1, 1);
    refresh();
    if (!shown_.empty())
        lines_->selectRow(r < int(shown_.size()) ? r : 0);
    lines_->setFocus();
}

void PackageForm::voidAll()
{
    if (!buttons_[3]->isEnabled() || shown_.empty())
        return;
    // Only an answer of 1 from the two-button message voids all lines; any other answer just
    // returns focus.
    if (ui::ShowShortMessage(kCrLf + QStringLiteral("NOTE: Use this command with caution.") + kCrLf + kCrLf +
                                 QStringLiteral("Do you really want to VOID ALL ITEMS?"),
                             2, 2) == 1) {
        if (auto done = maker_.VoidAll(); !done)
            ui::ShowShortMessage(done.error(), 1, 1);
        refresh();
    }
    lines_->setFocus();
}

void PackageForm::changePrice()
{
    const int r = lines_->currentIndex().row();
    if (!buttons_[5]->isEnabled() || r < 0)
        return;
    // The id is taken before the dialog so that refresh can select the same line afterwards.
    const qint64 id = currentId();
    QString preset = QString::number(shown_[size_t(r)].price, 'f', 2);
    // The loop asks again after invalid input, with what was typed as the preset; Cancel or a
    // blank entry leaves without a change.
    while (true) {
        const auto typed = boxes::AskAgain(QStringLiteral("Enter New Price:"), preset, QString(), this);
        if (!typed || typed->trimmed().isEmpty())
            return;
        if (const auto price = ParsePackPrice(*typed)) {
            if (auto done = maker_.SetPrice(id, *price); !done)
                ui::ShowShortMessage(done.error(), 1, 1);
            refresh(id);
            return;
        }
        boxes::Information(QStringLiteral("Only numeric values [0.00 to 999,999.00] are allowed here."), this);
        preset = *typed;
    }
}

void PackageForm::saveDetails()
{
    if (!buttons_[6]->isEnabled())
        return;
    // Saved or changed at another workstation since it was opened: said before the question,
    // which names the package as it is now.
    if (const db::AsShown::State stale = maker_.StaleState(); stale != db::AsShown::State::Same) {
        keepLines(db::AsShown::Text(stale, maker_.packName()));
        return;
    }
    if (!boxes::Question(QStringLiteral("Do you really want to Save these") + kCrLf +
                             QStringLiteral("details under the Package Name:") + kCrLf + kCrLf + maker_.packName() +
                             QStringLiteral("?"),
                         boxes::Default::Yes, this))
        return;
    // A failed save goes to keepLines only when the maker reports the package stale; other errors
    // are just shown and the window stays open.
    if (auto done = maker_.Save(); !done) {
        if (maker_.Stale())
            keepLines(done.error());
        else
            ui::ShowShortMessage(done.error(), 1, 1);
        return;
    }
    // Closes the window only after a successful save.
    close();
}

void PackageForm::keepLines(const QString& refusal)
{
    // The user's lines are captured before KeepOverStored and refresh replace shown_, so they can
    // still be offered if the package is gone.
    QStringList typed;
    for (const PackLine& l : shown_)
        typed << l.description + QStringLiteral("  ") + l.type + QStringLiteral("  ") + money::Format(l.price);
    const Result<PackageMaker::Kept> kept = maker_.KeepOverStored();
    // If the keep fails, the refusal is shown together with its reason and the list is left as it
    // was.
    if (!kept) {
        ui::ShowShortMessage(refusal + QStringLiteral("\n") + kept.error(), 1, 1);
        return;
    }
    if (kept->gone) {
        // Nothing is left to put the lines in: they are offered to copy, and the library's
        // list shows the packages as they are now.
        ui::OfferKeptText(db::AsShown::Text(db::AsShown::State::Gone, maker_.packName()), typed.join(QLatin1Char('\n')), this);
        close();
        return;
    }
    // The title is refreshed because the package may now carry another name.
    titleLabel()->setText(QStringLiteral("Package Name: ") + maker_.packName() + QStringLiteral("  "));
    refresh();
    // For each kept line, the procedure and price cells are marked with the stored values; they
    // are marked with an empty string when no stored line matches.
    for (const PackageMaker::Kept::Line& k : kept->lines)
        for (int r = 0; r < int(shown_.size()); ++r)
            if (shown_[size_t(r)].id == k.id) {
                const PackLine& l = shown_[size_t(r)];
                lineRows_->keep(r, 0, l.description, k.storedNow ? k.storedNow->description : QString());
                lineRows_->keep(r, 4, money::Format(l.price), k.storedNow ? money::Format(k.storedNow->price) : QString());
            }
    lines_->setFocus();
    // The sentence about kept input is added only when some lines were kept.
    ui::ShowShortMessage(refusal + (kept->lines.empty() ? QString() : QStringLiteral("\n") + ui::KeptInputSentence()), 1, 1);
}

// Keys that previewKey does not take go on to the base form.
void PackageForm::keyPressEvent(QKeyEvent* e)
{
    if (!previewKey(e))
        PopupForm::keyPressEvent(e);
}

bool PackageForm::previewKey(QKeyEvent* e)
{
    // Keys with Shift, Ctrl or Alt are never taken here, so they pass through to the focused
    // control.
    if (e->type() != QEvent::KeyPress || (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return false;
    switch (e->key()) {
    case Qt::Key_Escape:
        if (searchOpen())
            closeSearch();
        else
            close();
        return true;
    case Qt::Key_F1: openSearch(); return true;
    case Qt::Key_F2: voidLine(); return true;
    case Qt::Key_F3: voidAll(); return true;
    case Qt::Key_F5: changePrice(); return true;
    case Qt::Key_F9: saveDetails(); return true;
    // F8 is consumed even when the look-up is closed or the add button is disabled.
    case Qt::Key_F8:
        if (searchOpen() && addButton_->isEnabled())
            addHighlighted();
        return true;
    default: return false;
    }
}

bool PackageForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        // On the list, these keys duplicate the F-keys; each command still checks its own button.
        if (watched == lines_) {
            switch (e->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space: openSearch(); return true;
            case Qt::Key_Delete: voidLine(); return true;
            case Qt::Key_End: voidAll(); return true;
            case Qt::Key_Home: saveDetails(); return true;
            default: break;
            }
        }
        if (watched == searchText_) {
            const int n = foundRows_->rowCount();
            int r = found_->currentIndex().row();
            // The page size is the viewport height over the height of row 0, at least 1. For
            // example, a 300 px viewport with 25 px rows gives 12.
            const int page = qMax(1, found_->viewport()->height() / qMax(1, found_->rowHeight(0)));
            switch (e->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: addHighlighted(); return true;
            // With no rows, r can become -1 here, but the n > 0 check below keeps it from being
            // used.
            case Qt::Key_Down: r = qMin(n - 1, r + 1); break;
            case Qt::Key_Up: r = qMax(0, r - 1); break;
            case Qt::Key_PageDown: r = (e->modifiers() & Qt::ControlModifier) ? n - 1 : qMin(n - 1, r + page); break;
            case Qt::Key_PageUp: r = (e->modifiers() & Qt::ControlModifier) ? 0 : qMax(0, r - page); break;
            // Any other key goes to the base filter and then to the box for typing.
            default: return PopupForm::eventFilter(watched, event);
            }
            if (n > 0)
                found_->selectRow(r);
            return true;
        }
    }
    return PopupForm::eventFilter(watched, event);
}

}  // namespace tarn::central::library
