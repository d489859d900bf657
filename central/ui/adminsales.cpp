#include "central/ui/adminform.h"

#include "central/core/adminlib.h"
#include "central/ui/textgridmodel.h"
#include "framework/helpers.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/boxes.h"
#include "framework/ui/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QTableView>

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
    if (!r) {
        ui::ShowShortMessage(r.error(), 1, 1);
        if (ShownStale(path, saleLines_)) {
            // Made on lines that changed meanwhile: they go, and the lines show as they are now.
            pending_.clear();
            loadSaleView();
        }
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
