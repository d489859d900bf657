/*
 * Runs a chooser popup in one of two modes, fixed at construction from ChargeMode: companies to
 * charge, or recorded clients with orders, delete and edit buttons. Clients are searched in a
 * local copy that ClientsCopy brings up to date; rebuildCopy waits briefly, otherwise shows a
 * preparing label and polls, then runs the one pending continuation held in afterCopy_. A chosen
 * row is read again from the server before it goes into CashierGlobals or is acted on, and one no
 * longer as listed reloads the list instead. chosen_ marks a pick, and finalClose clears the
 * globals when the window closes without one.
 */
#include "patientform.h"

#include "cashier/core/books.h"
#include "cashier/core/cashierglobals.h"
#include "cashier/core/clients.h"
#include "cashier/ui/addform.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/boxes.h"
#include "framework/ui/savewait.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/widgets.h"
#include "framework/ui/wrappedtext.h"
#include "framework/settingkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace tarn::cashier {

namespace {
// What the chooser's reads of the server wait for, said over it while another workstation holds
// the file.
const QString kChosenReadAgain = QStringLiteral("the client is read again");
const QString kCompaniesRead = QStringLiteral("the list is read");
}  // namespace

namespace {

// The form's size in twips; the layout below is measured from these two values.
constexpr long kWidth = 11000;
constexpr long kHeight = 8400;
// How long the window waits for the copy before it says that the list is being prepared: an
// up-to-date copy or a catch-up of a few clients shows the list at once, without that word.
constexpr int kCopyWaitMs = 100;

// A message with only its text set, so the request's default layout and button apply.
void oneButton(const QString& text)
{
    ui::ShowMessage(ui::MessageRequest{.text = text});
}

}  // namespace

// A replaceable hook, returned by reference so that it can be set to another editor or emptied;
// when it is empty the add button is hidden and edit does nothing. By default it shows the add
// form modally over the active window.
std::function<void()>& PatientForm::ClientEditor()
{
    static std::function<void()> editor = [] {
        AddForm form(QApplication::activeWindow());
        ui::ShowModal(form);
    };
    return editor;
}

// Also a replaceable hook. A stale row wins over the outcome, so a changed or deleted client
// reports Changed or Gone whatever the outcome says; Failed, and any outcome not listed, map to
// Failed.
std::function<PatientForm::DeleteResult(const db::AsShown&)>& PatientForm::ClientDelete()
{
    static std::function<DeleteResult(const db::AsShown&)> del = [](const db::AsShown& client) {
        const ClientStore::ShownDelete d = ClientStore().removeShown(client);
        if (d.stale != db::AsShown::State::Same)
            return d.stale == db::AsShown::State::Gone ? DeleteResult::Gone : DeleteResult::Changed;
        switch (d.outcome) {
        case DeleteOutcome::NotTemporary: return DeleteResult::NotTemporary;
        case DeleteOutcome::InUse: return DeleteResult::InUse;
        case DeleteOutcome::Deleted: return DeleteResult::Deleted;
        case DeleteOutcome::Failed: break;
        }
        return DeleteResult::Failed;
    };
    return del;
}

PatientForm::PatientForm(QWidget* parent) : PopupForm(QStringLiteral("PatientForm"), parent)
{
    // The company list is shown when ChargeMode holds kChargeToClient, and the mode stays fixed
    // for the window's life.
    companyList_ = CG().ChargeMode == kChargeToClient;
    setColorKey(QStringLiteral("PatientMenu"), 0x800000);
    setKeyPreview(true);
    build();
    loadFormLook();
    startFormAnimation(Qt::black, formColor());
    fill();
}

PatientForm::~PatientForm() = default;

void PatientForm::build()
{
    setSizeTwips(kWidth, kHeight);
    addTitleBar(companyList_ ? QStringLiteral("Client: ") + CG().CurrentClientName + QStringLiteral("  ")
                             : QStringLiteral("Cashier's POS (Recorded Clients)  "));
    if (companyList_) {
        // The client's name whole, from its start: a long one in a smaller font, the longest on
        // two lines, clear of the colour swatch at the left of the strip.
        QLabel* title = titleLabel();
        // The left margin pushes the title text past the swatch's right edge plus 6 pixels, and is
        // never negative.
        title->setContentsMargins(std::max(0, swatch()->geometry().right() + 6 - title->x()), 0, 0, 0);
        ui::FitLabelLines(title, 9, 6.5);
    }
    // The two options are a power user's tools; nobody else sees them.
    const bool power = G().UserRights.PowerUser;
    popText_ = new QLineEdit(this);
    ui::SetName(popText_, "PopText");
    popText_->setMaxLength(150);
    popText_->setPlaceholderText(QStringLiteral("Search"));
    ui::SetFont(popText_, 12, true);
    watchFieldUpper(popText_);
    autoCheck_ = new QCheckBox(QStringLiteral("&Auto-Search"), this);
    ui::SetName(autoCheck_, "AutoCheck");
    // The auto-search state comes from the saved setting even for users who cannot see the box,
    // and searchChanged still follows it.
    autoCheck_->setChecked(keys::AutoPatient.get());
    autoCheck_->setEnabled(power);
    autoCheck_->setVisible(power);
    activeCheck_ = new QCheckBox(QStringLiteral("Active Clients &Only"), this);
    ui::SetName(activeCheck_, "ActiveCheck");
    activeCheck_->setChecked(true);
    // Always checked and disabled, so it only shows a state and cannot change it.
    activeCheck_->setEnabled(false);
    activeCheck_->setVisible(power);
    const long top = 600;
    if (power) {
        placeTwips(popText_, 240, top, kWidth - 480 - 240 - 2600, 420);
        placeTwips(autoCheck_, kWidth - 240 - 2600, top - 60, 2600, 260);
        placeTwips(activeCheck_, kWidth - 240 - 2600, top + 200, 2600, 260);
    } else {
        // Without the options the search field takes the full width.
        placeTwips(popText_, 240, top, kWidth - 480, 420);
    }
    // A click is saved to the setting at once, and the focus goes back to the search field.
    connect(autoCheck_, &QCheckBox::clicked, this, [this](bool on) {
        keys::AutoPatient.set(on);
        popText_->setFocus();
    });

    grid_ = new QTableView(this);
    ui::SetName(grid_, "PGrid");
    grid_->setModel(&model_);
    ui::MakeRowPicker(grid_);
    grid_->horizontalHeader()->setMinimumHeight(ui::Px(500));
    // Long captions take two lines rather than being cut at both ends.
    grid_->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    if (companyList_) {
        // A company's name longer than the list is wide goes on over the lines of its row.
        ui::WrapLongTexts(grid_);
        // Wrapped rows may grow but never shrink below the default row height.
        grid_->verticalHeader()->setMinimumSectionSize(grid_->verticalHeader()->defaultSectionSize());
    }
    placeTwips(grid_, 240, top + 540, kWidth - 480, kHeight - top - 540 - 240 - 700 - 120);
    preparingLabel_ = new ui::PlainLabel(QStringLiteral("Preparing the list of clients, please wait..."), grid_);
    ui::SetName(preparingLabel_, "PreparingLabel");
    ui::SetFont(preparingLabel_, 12, true);
    preparingLabel_->setAlignment(Qt::AlignCenter);
    preparingLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Covers the whole grid area, lets mouse events through, and is shown only while the copy is
    // awaited.
    preparingLabel_->setGeometry(0, 0, ui::Px(kWidth - 480), ui::Px(kHeight - top - 540 - 240 - 700 - 120));
    preparingLabel_->hide();
    copyPoll_ = new QTimer(this);
    copyPoll_->setInterval(30);
    // Every 30 ms the copy is asked whether it has finished; copyDone runs once it has.
    connect(copyPoll_, &QTimer::timeout, this, [this] {
        if (copy_ && copy_->done())
            copyDone();
    });
    // Orders, delete and edit are the buttons of columns 1 to 3, the orders button only where
    // the client carries the orders marker; a click beside a button only moves the row.
    auto* buttons = new ui::CellButtonDelegate(grid_, [this](const QModelIndex& i) {
        // Buttons appear only in the clients list, in columns 1 to 3, and in column 1 only when
        // the cell has text.
        const bool shown = !companyList_ && i.column() >= 1 && i.column() <= 3 && (i.column() != 1 || !i.data().toString().isEmpty());
        return shown ? ui::CellButtonDelegate::Button::Push : ui::CellButtonDelegate::Button::None;
    });
    connect(buttons, &ui::CellButtonDelegate::pressed, this, [this](const QModelIndex& i) { rowAction(i.column()); });
    // A click moves the row as the keys do.
    ui::OnCurrentRowChanged(grid_, this, [this] { currentChanged(); });

    const long bw = kWidth - 480;
    // The select button takes 57% of the button row for companies and 48% for clients: with bw
    // 10520 that is 5996 or 5049 twips, and the add button gets the rest.
    const long selW = bw * (companyList_ ? 57 : 48) / 100;
    selButt_ = new QPushButton(companyList_ ? QStringLiteral("SELECT COMPANY/INSURANCE = F2")
                                            : QStringLiteral("SELECT CLIENT = F2"),
                               this);
    ui::SetName(selButt_, "SelButt");
    addButt_ = new QPushButton(companyList_ ? QStringLiteral("CHARGE TO CLIENT = F3") : QStringLiteral("ADD NEW CLIENT = F3"),
                               this);
    ui::SetName(addButt_, "AddButt");
    placeTwips(selButt_, 240, kHeight - 240 - 700, selW, 700);
    placeTwips(addButt_, 240 + selW, kHeight - 240 - 700, bw - selW, 700);
    for (QPushButton* b : {selButt_, addButt_}) {
        ui::SetFont(b, 11, true);
        b->setAutoDefault(false);
    }
    // For companies the add button is the charge-to-client choice; for clients it needs an editor
    // hook.
    addButt_->setVisible(companyList_ || bool(ClientEditor()));
    connect(selButt_, &QPushButton::clicked, this, [this] { select(); });
    connect(addButt_, &QPushButton::clicked, this, [this] { second(); });
    connect(popText_, &QLineEdit::textEdited, this, [this] { searchChanged(); });
}

void PatientForm::firstActivated()
{
    popText_->setFocus();
}

void PatientForm::fill()
{
    CashierGlobals& cg = CG();
    // A clients list starts with no client chosen, while a company list only forgets the chosen
    // company row; room, discharge and orders state are cleared in both modes.
    if (!companyList_) {
        cg.CurrentClientNo.clear();
        cg.CurrentClientName.clear();
        cg.CurrentClientShown.reset();
        cg.CurrentCaseNo.clear();
    } else {
        cg.ChargeToShown.reset();
    }
    cg.CurrentRoomCode.clear();
    cg.CurrentRoomDesc.clear();
    cg.CurrentDischarged = false;
    cg.HasClinicOrders = false;
    // Companies are read at once with no filter; clients only after the copy is current, filtered
    // by the typed text when auto-search is on.
    if (companyList_)
        load(QString());
    else
        rebuildCopy([this] { load(autoCheck_->isChecked() ? popText_->text() : QString()); });
    popText_->setFocus();
}

void PatientForm::rebuildCopy(std::function<void()> then)
{
    // A later call replaces the pending continuation, so only the latest one runs.
    afterCopy_ = std::move(then);
    if (copy_) {
        // A copy is already running, so another one is started when it ends.
        copyAgain_ = true;
        return;
    }
    copy_ = std::make_unique<ClientsCopy>();
    // Waits up to kCopyWaitMs for the copy; a quick finish skips the preparing label altogether.
    if (copy_->done(std::chrono::milliseconds(kCopyWaitMs))) {
        copyDone();
        return;
    }
    // Nothing is read from the copy while it is written: its file may be locked for seconds.
    model_.setClients(ClientMatches{});
    sizeColumns();
    currentChanged();
    preparingLabel_->show();
    copyPoll_->start();
}

void PatientForm::copyDone()
{
    // The outcome is taken before the copy object is destroyed.
    const QString problem = copy_->outcome();
    copy_.reset();
    // Another rebuild was asked for meanwhile: a fresh copy starts with the pending continuation,
    // and the label and poll stay as they are until that copy ends.
    if (copyAgain_) {
        copyAgain_ = false;
        rebuildCopy(std::move(afterCopy_));
        return;
    }
    copyPoll_->stop();
    preparingLabel_->hide();
    // A failure is warned about but does not stop the continuation.
    if (!problem.isEmpty())
        boxes::Warning(QStringLiteral("The client list could not be brought up to date:") + kCrLf + problem + kCrLf + kCrLf +
                           QStringLiteral("It shows the clients as they were copied before."),
                       this);
    // Moved out and cleared before it runs, because the continuation may call rebuildCopy and set
    // a new one.
    const std::function<void()> then = std::move(afterCopy_);
    afterCopy_ = nullptr;
    if (then)
        then();
}

void PatientForm::load(const QString& text)
{
    QString problem;
    if (companyList_) {
        Result<std::vector<CompanyRow>> rows =
            ui::WhileSaving<Result<std::vector<CompanyRow>>>(this, kCompaniesRead, [&] { return CompanyRows(text); });
        problem = rows.error();
        model_.setCompanies(rows ? std::move(rows).value() : std::vector<CompanyRow>{});
    } else {
        Result<ClientMatches> found = FindClients(text);
        problem = found.error();
        model_.setClients(found ? std::move(found).value() : ClientMatches{});
    }
    // Each distinct problem is warned about once, so repeats while typing stay silent; a success
    // clears the remembered problem, so the same one warns again later.
    if (problem.isEmpty()) {
        shownProblem_.clear();
    } else if (problem != shownProblem_) {
        // An empty list here is a failure, not a search without a match: said once.
        shownProblem_ = problem;
        boxes::Warning(problem, this);
    }
    sizeColumns();
    // The companies are few; the clients' rows, read a page at a time, keep one line each.
    if (companyList_)
        grid_->resizeRowsToContents();
    // The first row becomes current, or no row when the list is empty.
    moveTo(model_.rowCount() > 0 ? 0 : -1);
}

void PatientForm::sizeColumns()
{
    if (!companyList_) {
        // "<Click Button>" shows whole beside its cell's button.
        const int buttonColumn = std::max(ui::Px(2000), ui::CellButtonDelegate::WidthBeside(grid_, kOrdersMarker));
        for (int c = 1; c <= 3; ++c)
            grid_->setColumnWidth(c, buttonColumn);
        grid_->setColumnWidth(0, ui::Px(kWidth - 480 - 360) - 3 * buttonColumn);
    } else {
        grid_->setColumnWidth(0, ui::Px(kWidth - 480 - 360));
    }
}

int PatientForm::currentRow() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void PatientForm::moveTo(int row)
{
    if (row < 0 || row >= model_.rowCount()) {
        grid_->setCurrentIndex({});
    } else {
        // The current column is kept when the row changes, held within the model's columns.
        const int col = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
        grid_->setCurrentIndex(model_.index(row, std::min(col, model_.columnCount() - 1)));
        grid_->scrollTo(grid_->currentIndex());
    }
    currentChanged();
}

void PatientForm::moveToName(const QString& name)
{
    if (const int row = model_.rowOfName(name); row >= 0)
        moveTo(row);
}

void PatientForm::currentChanged()
{
    // Every move of the current row clears the orders flag; select works only while the list has
    // rows.
    CG().HasClinicOrders = false;
    selButt_->setEnabled(model_.rowCount() > 0);
}

void PatientForm::select()
{
    const int row = currentRow();
    // F2 and Enter reach here too, so the button's state and the current row are checked again.
    if (!selButt_->isEnabled() || row < 0)
        return;
    CashierGlobals& cg = CG();
    if (companyList_) {
        const CompanyRow c = model_.companyRows()[size_t(row)];
        // The company is read again as it was listed. A read problem only warns, while a row now
        // gone or changed is told and the list is reloaded with the typed filter.
        CompanyNow now = ui::WhileSaving<CompanyNow>(this, kChosenReadAgain, [&] { return ReadCompanyAsShown(c); });
        if (!now.problem.isEmpty()) {
            boxes::Warning(now.problem, this);
            return;
        }
        if (!now.row) {
            oneButton(kCrLf + db::AsShown::Text(now.state, QStringLiteral("the record of ") + c.nems));
            load(popText_->text());
            popText_->setFocus();
            return;
        }
        // ChargeMode takes the company's code in place of kChargeToClient.
        cg.ChargeMode = c.code;
        cg.ChargeToName = c.nems;
        cg.ChargeToShown = std::move(now.row);
    } else {
        const ClientRow c = model_.client(row);
        // A client no longer as listed stops the pick; stillShown has already told the user and
        // reloaded the list.
        std::optional<db::AsShown> shown = stillShown(c);
        if (!shown)
            return;
        cg.CurrentClientShown = std::move(shown);
        cg.CurrentClientNo = c.accno;
        cg.CurrentClientName = c.nems2;
        cg.CurrentCaseNo.clear();
        cg.CurrentRoomCode.clear();
        cg.CurrentRoomDesc.clear();
        cg.CurrentDischarged = false;
        // Senior status is read from the server for the account as part of the pick.
        cg.CurrentSenior = ui::WhileSaving<bool>(this, kChosenReadAgain, [&] { return IsSenior(c.accno); });
        cg.CurrentReferrer = c.landline;
    }
    // Set before accept so that finalClose keeps what was just stored.
    chosen_ = true;
    accept();
}

void PatientForm::second()
{
    // F3 reaches here too, so a hidden or disabled button is checked again.
    if (!addButt_->isVisible() || !addButt_->isEnabled())
        return;
    if (companyList_) {
        chosen_ = true;
        accept();  // ChargeMode stays "1ORDERCHARGE1": the client himself is charged
        return;
    }
    CashierGlobals& cg = CG();
    // AddMode -1 and an empty SavedClientName go to the editor; a name there afterwards means a
    // client was saved, and it is looked up in the rebuilt list.
    cg.AddMode = -1;
    cg.SavedClientName.clear();
    cg.PosMode = 0;
    ClientEditor()();
    if (!cg.SavedClientName.isEmpty())
        rebuildCopy([this, name = cg.SavedClientName] {
            load(QString());
            popText_->setText(name);
            ui::ShowFromStart(popText_);
            moveToName(name);
        });
    popText_->setFocus();
}

// Orders, delete and edit act on the current client of the recorded-clients list.
bool PatientForm::rowAction(int column)
{
    // With no client row to act on, only column 0 still tries a pick; false tells the caller that
    // nothing was done on a row.
    if (companyList_ || model_.rowCount() == 0 || currentRow() < 0) {
        if (column == 0)
            select();
        return false;
    }
    if (column == 0) {
        select();
        return true;
    }
    // Other columns are taken without any action.
    if (column < 1 || column > 3)
        return true;
    const ClientRow c = model_.client(currentRow());
    // Each action first reads the client again; a row that is not as shown stops it.
    const std::optional<db::AsShown> shown = stillShown(c);
    if (!shown)
        return true;
    // The number and name go into the globals before the action, which reads them.
    CG().CurrentClientNo = c.accno;
    CG().CurrentClientName = c.nems2;
    switch (column) {
    case 1: orders(); break;
    case 2: remove(*shown); break;
    case 3: edit(*shown); break;
    default: break;
    }
    return true;
}

std::optional<db::AsShown> PatientForm::stillShown(const ClientRow& c)
{
    ClientNow now = ui::WhileSaving<ClientNow>(
        this, kChosenReadAgain, [&] { return ReadClientAsShown(c.serverRow, c.read, {c.accno, c.lastname, c.firstname, c.middlename}); });
    if (!now.problem.isEmpty()) {
        boxes::Warning(now.problem, this);
        return std::nullopt;
    }
    if (now.row)
        return std::move(now.row);
    oneButton(kCrLf + ClientNotAsShownText(now.state, c.nems2));
    rebuildCopy([this] { load(popText_->text()); });
    popText_->setFocus();
    return std::nullopt;
}

void PatientForm::orders()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const ClientRow c = model_.client(row);
    if (c.caseno.isEmpty())
        return;  // the column's button is off for a client without the orders marker
    // Whether the client has orders is asked of the server rather than taken from the list.
    const Result<bool> has = ui::WhileSaving<Result<bool>>(this, kChosenReadAgain, [&] { return HasOrders(c.accno); });
    if (!has) {
        boxes::Warning(has.error(), this);
        return;
    }
    if (has.value()) {
        select();
        // Set after select and only as true as the pick itself, so a refused pick leaves it false.
        CG().HasClinicOrders = chosen_;
        return;
    }
    boxes::Information(QStringLiteral("There's no Payment Order from the Clinic for Client:") + kCrLf + kCrLf + c.nems2, this);
    // With no orders, the list is rebuilt and the same client found again by name.
    rebuildCopy([this, name = c.nems2] {
        load(popText_->text());
        moveToName(name);
    });
}

void PatientForm::remove(const db::AsShown& client)
{
    if (!ClientDelete())
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    const ClientRow c = model_.client(row);
    const QString inUse = kCrLf + c.nems2 + kCrLf + QStringLiteral("has Ledger Records already.") + kCrLf +
                          QStringLiteral("Delete action failed.");
    // Only accounts whose number starts with T, in either case, may be deleted here; all others
    // are refused.
    if (!c.accno.startsWith(QLatin1Char('T'), Qt::CaseInsensitive)) {
        oneButton(QStringLiteral("Delete action failed.") + kCrLf + kCrLf + c.nems2 + kCrLf +
                  QStringLiteral("is a Secretary Account.") + kCrLf + QStringLiteral("Only users with Secretary") + kCrLf +
                  QStringLiteral("access can Delete this record."));
        return;
    }
    // An account with ledger records is refused before the question is asked; the delete hook may
    // still answer InUse later.
    if (AccountInUse(c.accno)) {
        oneButton(inUse);
        return;
    }
    // The delete goes ahead only when the answer is button 1, with button 2 as the default.
    if (ui::ShowMessage(ui::MessageRequest{.text = kCrLf + QStringLiteral("Do you really want to Delete record of...") +
                                                   kCrLf + kCrLf + c.nems2 + QStringLiteral("?"),
                                           .layout = 2,
                                           .defaultButton = 2}) != 1)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DeleteResult r =
        ui::WhileSaving<DeleteResult>(this, QStringLiteral("the client is deleted"), [&] { return ClientDelete()(client); });
    QApplication::restoreOverrideCursor();
    if (r == DeleteResult::InUse) {
        oneButton(inUse);
        return;
    }
    if (r == DeleteResult::Changed || r == DeleteResult::Gone) {
        oneButton(kCrLf + ClientNotAsShownText(r == DeleteResult::Gone ? db::AsShown::State::Gone : db::AsShown::State::Changed,
                                               c.nems2));
        rebuildCopy([this] { load(popText_->text()); });
        popText_->setFocus();
        return;
    }
    // Failed is told, and then the list is rebuilt as after a delete: the search is cleared and
    // the list is unfiltered.
    if (r == DeleteResult::Failed)
        oneButton(kCrLf + QStringLiteral("Delete action failed."));
    popText_->clear();
    rebuildCopy([this] { load(QString()); });
    popText_->setFocus();
}

void PatientForm::edit(const db::AsShown& client)
{
    if (!ClientEditor())
        return;
    CashierGlobals& cg = CG();
    // The editor gets the row just read, AddMode 0 and the current name. Afterwards the list is
    // rebuilt and the client found by SavedClientName as the editor left it, whether or not
    // anything was saved.
    cg.CurrentClientShown = client;
    cg.AddMode = 0;
    cg.SavedClientName = cg.CurrentClientName;
    cg.PosMode = 0;
    cg.FromMainScreen = false;
    ClientEditor()();
    rebuildCopy([this, name = cg.SavedClientName] {
        load(QString());
        popText_->setText(name);
        ui::ShowFromStart(popText_);
        moveToName(name);
    });
    popText_->setFocus();
}

// While the list is prepared the search waits: the list then shows what was typed.
void PatientForm::searchChanged()
{
    if (autoCheck_->isChecked() && !copy_)
        load(popText_->text());
}

void PatientForm::searchEnter()
{
    // Enter does nothing while the copy is being prepared.
    if (copy_)
        return;
    // With auto-search the list already matches the text, so Enter picks the current row;
    // otherwise it runs the search and selects the text for the next one.
    if (autoCheck_->isChecked()) {
        select();
        return;
    }
    load(popText_->text());
    popText_->selectAll();
    popText_->setFocus();
}

// Read as the window really closes, however it went: a close whose slide another window's
// slide-out had already finished (the client editor's) closes at once without a close request,
// and a cancel that kept the number the edit put into CurrentClientNo would open a sale for it.
void PatientForm::finalClose()
{
    if (chosen_)
        return;
    // Without a pick, the clients mode forgets the client number and shown row, and both modes set
    // ChargeMode to kChargeCancelled.
    if (!companyList_) {
        CG().CurrentClientNo.clear();
        CG().CurrentClientShown.reset();
    }
    CG().ChargeMode = kChargeCancelled;
}

bool PatientForm::previewKey(QKeyEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    // Only Control is used below, for the page keys.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool inSearch = focusWidget() == popText_;
    switch (e->key()) {
    case Qt::Key_F2:
        select();
        return true;
    case Qt::Key_F3:
        second();
        return true;
    case Qt::Key_F4:
        rowAction(1);
        return true;
    case Qt::Key_F5:
        // F5 and F6 are consumed even in the company list, where they do nothing.
        if (!companyList_)
            rowAction(2);
        return true;
    case Qt::Key_F6:
        if (!companyList_)
            rowAction(3);
        return true;
    case Qt::Key_Insert: {
        // Insert acts for the current cell's column, or tries a pick when there is no current
        // cell.
        const QModelIndex i = grid_->currentIndex();
        rowAction(i.isValid() ? i.column() : 0);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter searches from the field and picks from the grid; anywhere else it goes on to the
        // widget.
        if (inSearch)
            searchEnter();
        else if (focusWidget() == grid_)
            select();
        else
            return false;
        return true;
    default: break;
    }
    // The arrow and page keys move the grid only while the focus is in the search field.
    if (!inSearch || model_.rowCount() == 0)
        return false;
    const int row = std::max(currentRow(), 0);
    // A page is the number of rows that fit the viewport, at least one: 300 pixels of 25-pixel
    // rows page by 12.
    const int page = std::max(1, grid_->viewport()->height() / std::max(1, grid_->rowHeight(0)));
    const int last = model_.rowCount() - 1;
    switch (e->key()) {
    case Qt::Key_Up: moveTo(std::max(0, row - 1)); return true;
    case Qt::Key_Down: moveTo(std::min(last, row + 1)); return true;
    // With Control, PageUp and PageDown jump to the first and the last rows.
    case Qt::Key_PageUp: moveTo(mods & Qt::ControlModifier ? 0 : std::max(0, row - page)); return true;
    case Qt::Key_PageDown: moveTo(mods & Qt::ControlModifier ? last : std::min(last, row + page)); return true;
    default: return false;
    }
}

}  // namespace tarn::cashier
