#include "central/ui/adminform.h"

#include "central/core/adminlib.h"
#include "central/ui/textgridmodel.h"
#include "framework/helpers.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/boxes.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/widgets.h"
#include "platform/log.h"
#include "platform/money.h"

#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <algorithm>
#include <map>
#include <utility>

// The administrator's library's sale entries: the document asked for, its lines in the chosen
// database, and the corrections held until F4 stores them together.

namespace tarn::central {

bool AdminForm::askDocument()
{
    const bool charge = AdminEntryKind(entry_) == EntryKind::ChargeSale;
    QString warning;
    for (;;) {
        const std::optional<QString> answer = boxes::AskAgain(SaleDocumentQuestion(charge), QString(), warning, this);
        if (!answer || answer->trimmed().isEmpty())
            return false;
        const Result<QString> doc = SaleDocumentNumber(charge, *answer);
        if (doc) {
            document_ = doc.value();
            break;
        }
        warning = doc.error();
    }
    databaseCaption_->setText(QStringLiteral("Search: ") + document_);
    databaseChooser_->setCurrentIndex(0);
    databaseChooser_->show();
    databaseCaption_->show();
    databaseChooser_->setFocus();
    return true;
}

void AdminForm::loadSaleView()
{
    if (document_.isEmpty() || databaseChooser_->isHidden())
        return;
    mode_ = Mode::View;
    modeLabel_->hide();
    pending_.clear();
    const int index = databaseChooser_->currentIndex();
    saleIndex_ = index;
    const SaleDbKind kind = SaleDatabaseKind(index);
    const Result<SaleLines> lines = LoadSaleLines(SaleDatabasePath(index), kind, document_);
    saleLines_ = lines ? lines->shown : db::AsShown();
    QStringList captions;
    for (const SaleColumn& c : SaleColumns(kind))
        captions << c.caption;
    fill(captions, lines ? lines->values : std::vector<std::vector<QVariant>>{}, lines ? lines->rowids : std::vector<qint64>{});
    assignAccess(model_->rowCount() == 0 ? 5 : 4);
    applyLocks();
}


bool AdminForm::storeCorrections()
{
    if (pending_.empty())
        return true;
    const QString path = SaleDatabasePath(saleIndex_);
    const Result<void> r = SaveSaleEdits(path, SaleDatabaseKind(saleIndex_), document_, saleLines_, pending_);
    if (!r && ShownStale(path, saleLines_)) {
        // Made on lines that changed meanwhile: the lines show as they are now, and each
        // correction is held again over its line, marked, for F4 to store once the user has
        // looked at them; those of lines that went are offered for copying, whatever line took
        // their row ids since.
        const std::vector<SaleEdit> kept = std::exchange(pending_, {});
        const db::AsShown before = saleLines_;
        std::map<qint64, QString> names;  // the lines as shown, by row id
        for (size_t i = 0; i < ids_.size(); ++i)
            names[ids_[i]] = model_->text(int(i), 0).trimmed();
        const Mode was = mode_;
        loadSaleView();
        if (was != Mode::View) {
            setMode(was);
            assignAccess(0);  // the mode goes on: F4 stores what is held
        }
        // Asked after the lines were read again, so that a line removed before that read is
        // among them, and none is taken for the line that took its row id.
        const Result<std::vector<qint64>> gone = SaleLinesGoneSince(path, before);
        if (!gone)
            qCWarning(lcDb) << "the lines that went could not be told; every correction is offered for copying:" << gone.error();
        std::map<qint64, QStringList> lost;  // the corrections of each line that went
        for (const SaleEdit& e : kept) {
            const auto at = std::find(ids_.begin(), ids_.end(), e.rowid);
            const QString typed = e.value.typeId() == QMetaType::Bool ? (e.value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No"))
                                                                      : money::Format(e.value.toDouble());
            if (at == ids_.end() || !gone || std::find(gone->begin(), gone->end(), e.rowid) != gone->end()) {
                lost[e.rowid] << model_->caption(e.column).simplified() + QStringLiteral(": ") + typed;
                continue;
            }
            const int row = int(at - ids_.begin());
            model_->keep(row, e.column, typed, model_->text(row, e.column));
            pending_.push_back(e);
        }
        if (!pending_.empty())
            ui::ShowShortMessage(r.error() + QStringLiteral("\n\n") + ui::KeptInputSentence(), 1, 1);
        for (const auto& [rowid, typed] : lost)
            ui::OfferKeptText(db::AsShown::Text(db::AsShown::State::Gone,
                                                QStringLiteral("the line %1 of %2").arg(names[rowid], document_)),
                              typed.join(QLatin1Char('\n')), this);
        return false;
    }
    if (!r) {
        ui::ShowShortMessage(r.error(), 1, 1);
        return false;
    }
    pending_.clear();
    return true;
}

bool AdminForm::settleCorrections()
{
    ui::CommitOpenCell(grid_);
    if (pending_.empty())
        return true;
    const int answer = ui::ShowShortMessage(
        kCrLf + QStringLiteral("Do you want to SAVE the corrections of ") + document_ + QStringLiteral("?") + kCrLf + kCrLf +
            QStringLiteral("Yes = Save the Corrections") + kCrLf + QStringLiteral("No = Drop the Corrections") + kCrLf +
            QStringLiteral("Cancel = Go back to the Corrections"),
        3, 1);
    if (answer == 2) {
        pending_.clear();
        return true;
    }
    return answer == 1 && storeCorrections();
}


}  // namespace tarn::central
