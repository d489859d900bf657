#include "central/ui/adminform.h"

#include "central/core/adminlib.h"
#include "central/core/centralglobals.h"
#include "central/ui/textgridmodel.h"
#include "framework/globals.h"
#include "framework/ui/boxes.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/widgets.h"
#include "platform/log.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QPointer>
#include <QTimer>
#include <algorithm>

// The administrator's library's changes of rows: a typed cell stored or refused, a new row
// stored or dropped, a delete, the Yes/No buttons; and what a refusal keeps of what was typed.

namespace tarn::central {

void AdminForm::cellEdited(int row, int column)
{
    if (mode_ == Mode::View)
        return;
    const EditorsKept kept(grid_->viewport());
    const EntryKind k = AdminEntryKind(entry_);
    const QString typed = model_->text(row, column);
    if (row == newRow_) {
        // The new row is stored as the user leaves it; an account's typed cell is checked (and
        // in a group view the row filled in) now.
        if (k == EntryKind::Accounts) {
            const Result<QStringList> filled = TypedNewAccountCell(CG().AcctDb, entry_, model_->rowTexts(row), column);
            if (!filled) {
                model_->setText(row, column, model_->replacedText());
                keepRefusedCell(row, 0, column, typed, filled.error());
                return;
            }
            for (int c = 0; c < model_->columnCount() && c < int(filled->size()); ++c)
                model_->setText(row, c, filled->at(c));
        }
        return;
    }
    const qint64 id = storedId(row);
    QString error;
    switch (k) {
    case EntryKind::Simple: {
        const std::optional<db::AsShown> shown = rowAsShown(row, &error, SimpleRowRelies(entry_, column));
        if (!shown)
            break;
        const Result<StoredRow> r = StoreSimpleRow(entry_, superUser(), &*shown, model_->rowTexts(row), column);
        if (r) {
            showStored(row, r->values);
            listedAt_[size_t(row)] = r->read;
        }
        error = r.error();
        break;
    }
    case EntryKind::Accounts: {
        if (column == 6 && !(error = AccountOrderRefused(typed)).isEmpty())
            break;
        const std::optional<db::AsShown> shown = rowAsShown(row, &error, AccountRelies(AccountAction::Update));
        if (!shown)
            break;
        const Result<Account> r = UpdateAccount(CG().AcctDb, entry_, *shown, AccountOfTexts(model_->rowTexts(row)), superUser());
        if (r) {
            showStored(row, AccountValues(r.value()));
            model_->setKey(row, r->code);
            accounts_[size_t(row)] = r.value();
        }
        error = r.error();
        break;
    }
    case EntryKind::CashSale:
    case EntryKind::ChargeSale: {
        const Result<double> v = ParseSaleAmount(model_->caption(column).trimmed(), typed);
        if (!v) {
            // Only this cell is refused: the corrections held for the others stay.
            model_->setText(row, column, model_->replacedText());
            keepRefusedCell(row, 0, column, typed, v.error());
            return;
        }
        pending_.push_back({ids_[size_t(row)], column, v.value()});
        return;  // stored together by F4
    }
    case EntryKind::Browse:
        browsedCellEdited(row, column, typed);
        return;
    }
    if (!error.isEmpty())
        keepRefusedCell(row, id, column, typed, error);
}

qint64 AdminForm::storedId(int row) const
{
    if (AdminEntryKind(entry_) == EntryKind::Accounts)
        return row >= 0 && row < int(accounts_.size()) ? accounts_[size_t(row)].rowid : 0;
    return rowId(row);
}

void AdminGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::RevertModelCache && editor && !ui::IsKept(editor)) {
        const QPointer<QWidget> open = editor;
        commitData(editor);
        if (!open)
            return;
        hint = QAbstractItemDelegate::NoHint;
    }
    DataView::closeEditor(editor, hint);
}

void AdminForm::keepRefusedCell(int row, qint64 id, int column, const QString& typed, const QString& why)
{
    ++refusedCells_;
    // The row as it is now: a browsed one was read again in its place by its edit, a library
    // row is shown with its entry. There it is the row under the same row id only while no row
    // was removed under that id since the grid read it (the mark its check had): a row another
    // workstation added in its place is another record, and what was typed never goes over it.
    bool there = true;
    QString said = why;
    if (AdminEntryKind(entry_) == EntryKind::Browse) {
        there = !model_->removed(row);
    } else if (id != 0) {
        const db::ReadMark read = readMarkOf(row);
        const QString name = shownName(row);
        reloadKeepingMode();
        row = -1;
        for (int r = 0; r < model_->rowCount(); ++r)
            if (storedId(r) == id)
                row = r;
        const Result<bool> named = AdminEntryKind(entry_) == EntryKind::Accounts ? AccountStillNamed(CG().AcctDb, id, read)
                                                                                 : SimpleRowStillNamed(entry_, id, read);
        if (!named)
            qCWarning(lcDb) << "whether the refused row is still there could not be read:" << named.error();
        there = row >= 0 && named && named.value();
        // Removed since, it is told so, whatever the refusal was about.
        if (named && !named.value())
            said = db::AsShown::Text(db::AsShown::State::Gone, name);
    }
    if (!there) {
        ui::OfferKeptText(said, typed, this);
        return;
    }
    if (typed == model_->text(row, column)) {
        ui::ShowShortMessage(why, 1, 1);
        return;
    }
    ui::ShowShortMessage(why + QStringLiteral("\n\n") + ui::KeptInputSentence(), 1, 1);
    keepTypedCell(row, column, typed);
}

void AdminForm::keepTypedCell(int row, int column, const QString& typed)
{
    // The cell's editor opened again over it once the refused edit is done with, holding what
    // was typed: stored only when the user confirms it again.
    QTimer::singleShot(0, this, [this, row, column, typed, storedNow = model_->text(row, column), entry = entry_] {
        if (entry != entry_ || mode_ == Mode::View || row >= model_->rowCount())
            return;
        const QModelIndex at = model_->index(row, column);
        if (!(model_->flags(at) & Qt::ItemIsEditable))
            return;
        grid_->setCurrentIndex(at);
        grid_->edit(at);
        if (auto* editor = qobject_cast<QLineEdit*>(grid_->indexWidget(at)))
            ui::KeepTyped(editor, typed, storedNow);
    });
}

void AdminForm::reloadKeepingMode()
{
    const Mode keep = mode_;
    if (AdminEntryKind(entry_) == EntryKind::Browse && listing_)
        showBrowsed();  // nothing was changed: the statement need not run again
    else
        putDatas();
    setMode(keep);
    assignAccess(0);  // the mode goes on: F4 alone ends it
}

QString AdminForm::shownName(int row) const
{
    const EntryKind k = AdminEntryKind(entry_);
    if (k == EntryKind::Simple && row >= 0 && row < int(listed_.size()))
        return SimpleRowName(entry_, listed_[size_t(row)]);
    if (k == EntryKind::Accounts && row >= 0 && row < int(accounts_.size()))
        return AccountName(accounts_[size_t(row)].code, accounts_[size_t(row)].description);
    return {};
}

db::ReadMark AdminForm::readMarkOf(int row) const
{
    const EntryKind k = AdminEntryKind(entry_);
    if (k == EntryKind::Simple && row >= 0 && row < int(listedAt_.size()))
        return listedAt_[size_t(row)];
    if (k == EntryKind::Accounts && row >= 0 && row < int(accounts_.size()))
        return accounts_[size_t(row)].read;
    return {};
}

std::optional<db::AsShown> AdminForm::rowAsShown(int row, QString* why, const QStringList& relied)
{
    const EntryKind k = AdminEntryKind(entry_);
    Result<RowNow> now = Fail(QString());
    if (k == EntryKind::Simple && row >= 0 && row < int(listed_.size()))
        now = ReadSimpleRowAgain(entry_, rowId(row), listed_[size_t(row)], readMarkOf(row), relied);
    else if (k == EntryKind::Accounts && row >= 0 && row < int(accounts_.size()))
        now = ReadAccountAgain(CG().AcctDb, accounts_[size_t(row)], relied);
    else
        return std::nullopt;
    const QString name = shownName(row);
    if (!now) {
        boxes::Warning(now.error(), this);
        return std::nullopt;
    }
    if (now->state != db::AsShown::State::Same) {
        *why = db::AsShown::Text(now->state, name);
        return std::nullopt;
    }
    return std::move(now.value().shown);
}

void AdminForm::tellStale(const QString& why)
{
    if (why.isEmpty())
        return;
    ui::ShowShortMessage(why, 1, 1);
    if (mode_ == Mode::View)
        putDatas();
    else
        reloadKeepingMode();
}

bool AdminForm::newRowUntouched() const
{
    if (newRow_ < 0)
        return false;
    const QStringList t = model_->rowTexts(newRow_);
    return std::all_of(t.begin(), t.end(), [](const QString& cell) { return cell.isEmpty(); });
}

bool AdminForm::settleNewRow()
{
    const int refused = refusedCells_;
    ui::CommitOpenCell(grid_);
    if (refusedCells_ != refused)
        return false;
    if (mode_ != Mode::Add || newRow_ < 0)
        return true;
    return storeNewRow();
}

bool AdminForm::storeNewRow()
{
    if (newRow_ < 0)
        return true;
    const QStringList t = model_->rowTexts(newRow_);
    const EntryKind k = AdminEntryKind(entry_);
    // A new row nothing was typed into is no record: it goes without a word.
    if (newRowUntouched()) {
        model_->dropRow(newRow_);
        if (!ids_.empty())
            ids_.pop_back();
        if (!listed_.empty())
            listed_.pop_back();
        if (!listedAt_.empty())
            listedAt_.pop_back();
        if (!accounts_.empty())
            accounts_.pop_back();
        newRow_ = -1;
        if (mode_ == Mode::Add)
            setMode(Mode::Update);
        return true;
    }
    QString error;
    if (k == EntryKind::Simple) {
        const Result<StoredRow> r = StoreSimpleRow(entry_, superUser(), nullptr, t);
        if (r) {
            showStored(newRow_, r->values);
            listedAt_[size_t(newRow_)] = r->read;
            ids_[size_t(newRow_)] = r->rowid;  // later edits of the row change it, not add it again
        }
        error = r.error();
    } else if (k == EntryKind::Accounts) {
        const Result<Account> r = AddAccount(CG().AcctDb, entry_, AccountOfTexts(t));
        if (r) {
            showStored(newRow_, AccountValues(r.value()));
            model_->setKey(newRow_, r->code);
            accounts_[size_t(newRow_)] = r.value();  // later edits change the row stored
        }
        error = r.error();
    } else if (k == EntryKind::Browse) {
        bool stopped = false;
        error = storeBrowsedRow(newRow_, stopped);
        if (stopped) {
            // The user ended the wait for the file: the row stays, not stored, without a word.
            model_->setUnstored(newRow_, true);
            return false;
        }
    }
    if (!error.isEmpty()) {
        // The row stays the new one, shown as not stored: the user corrects it (leaving it
        // stores it again) or drops it with F4.
        model_->setUnstored(newRow_, true);
        ui::ShowShortMessage(error, 1, 1);
        return false;
    }
    model_->setUnstored(newRow_, false);
    newRow_ = -1;
    if (mode_ == Mode::Add)
        setMode(Mode::Update);
    return true;
}

void AdminForm::deleteRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const EntryKind k = AdminEntryKind(entry_);
    // The question and the checks before it are about the row as it is now.
    std::optional<db::AsShown> shown;
    if (k == EntryKind::Accounts || k == EntryKind::Simple) {
        QString why;
        shown = rowAsShown(row, &why);
        if (!shown) {
            tellStale(why);
            return;
        }
    }
    if (k == EntryKind::Accounts) {
        const QString code = shown->text(QStringLiteral("code"));
        const AccountFiles f{CG().AcctDb, G().BookDb, G().TarnFileDb, G().TarnPackDb};
        if (const Result<void> r = CheckDeleteAccount(f, code, superUser()); !r) {
            boxes::Warning(r.error(), this);
            return;
        }
        if (ui::ShowShortMessage(QStringLiteral("\nDo you really want to\nDelete Selected Record?"), 2, 2) != 1)
            return;
        if (const Result<void> r = DeleteAccount(f, *shown, superUser()); !r)
            boxes::Warning(r.error(), this);
        putDatas();
        return;
    }
    if (k == EntryKind::Browse) {
        deleteBrowsedRow(row);
        return;
    }
    if (ui::ShowShortMessage(QStringLiteral("\nDo you really want to\nDelete Selected Record?"), 2, 2) != 1)
        return;
    Result<void> r = Ok();
    if (k == EntryKind::Simple)
        r = DeleteSimpleRow(entry_, superUser(), *shown);
    if (!r)
        ui::ShowShortMessage(r.error(), 1, 1);
    putDatas();
}

void AdminForm::toggleFlag()
{
    if (mode_ == Mode::View)
        return;
    const int row = currentRow(), column = currentColumn();
    if (row < 0 || row == newRow_)
        return;
    const EntryKind k = AdminEntryKind(entry_);
    if (k == EntryKind::Accounts && (column == 2 || column == 7)) {
        QString why;
        const std::optional<db::AsShown> shown =
            rowAsShown(row, &why, AccountRelies(AccountAction::Toggle, AccountFields()[column]));
        if (!shown) {
            tellStale(why);
            return;
        }
        const Result<Account> r = ToggleAccountFlag(CG().AcctDb, *shown, AccountFields()[column], superUser());
        if (!r) {
            boxes::Warning(r.error(), this);
            if (ShownStale(CG().AcctDb, *shown))
                reloadKeepingMode();
            return;
        }
        model_->setText(row, column, (column == 2 ? r->realaccount : r->nature) ? QStringLiteral("Yes") : QStringLiteral("No"));
        accounts_[size_t(row)] = r.value();
    } else if (k == EntryKind::CashSale || k == EntryKind::ChargeSale) {
        const std::vector<SaleColumn> cols = SaleColumns(SaleDatabaseKind(databaseChooser_->currentIndex()));
        if (!cols[size_t(column)].flag)
            return;
        const bool on = model_->text(row, column).toUpper() != QLatin1String("YES");
        pending_.push_back({ids_[size_t(row)], column, on});
        model_->setText(row, column, on ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
}

void AdminForm::dropKeptEditor()
{
    const QModelIndex at = grid_->currentIndex();
    QWidget* editor = at.isValid() ? grid_->indexWidget(at) : nullptr;
    if (editor && ui::IsKept(editor))
        emit grid_->itemDelegateForIndex(at)->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

}  // namespace tarn::central
