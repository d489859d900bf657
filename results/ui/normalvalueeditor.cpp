/*
 * Loads the rows of one template into a four-column model, either all of them or only the one
 * whose order number is nums_, and writes each accepted cell change back as a whole row. The row
 * is found by the order number it had when last loaded or written. The loading_ flag stops the
 * model's itemChanged from writing while rows are loaded or while that stored number is updated.
 * Esc, whether it reaches handleKey or arrives inside an open cell through the delegate, clicks
 * the close button, so both follow one closing path. Format codes are never typed: they change by
 * cycling, from the cell button, Insert or Space.
 */
#include "normalvalueeditor.h"

#include "framework/ui/boxes.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/dataview.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "results/core/resultgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

namespace tarn::results {

namespace {
// Column indexes follow the order of the headings set in the constructor and the item order of
// each appended row.
enum Column { ColNums = 0, ColCaption = 1, ColFormat = 2, ColNormal = 3 };
// Data role on the order-number item that holds the number the row was stored under, so a
// renumbered row can still be found by WriteTemplateRow.
constexpr int kOldNums = Qt::UserRole + 1;

// In this editor Esc is the close button's key, in an open cell too: the typed value is
// written and the editor closes (elsewhere Esc in a cell only cancels the edit).
class SaveOnEscDelegate : public QStyledItemDelegate {
public:
    SaveOnEscDelegate(QObject* parent, std::function<void()> escape) : QStyledItemDelegate(parent), escape_(std::move(escape)) {}

protected:
    // Only an Esc with no modifier is taken. Returning true keeps the base delegate from
    // cancelling the edit, so the close path still finds the cell open and writes its value.
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
                escape_();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    std::function<void()> escape_;
};
}  // namespace

NormalValueEditor::NormalValueEditor(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ResValPanel"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    ui::SetColors(this, ui::Bgr(0x004000), Qt::white);
    model_ = new QStandardItemModel(0, 4, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral(" Caption"), QStringLiteral("Format"),
                                       QStringLiteral(" Normal Values")});
    grid_ = new ui::DataView<QTableView>(this);
    grid_->setObjectName(QStringLiteral("ResValGrid"));
    grid_->setModel(model_);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    help_ = new ui::PlainLabel(this);
    help_->setObjectName(QStringLiteral("HelpPanel"));
    help_->setWordWrap(true);
    closeButton_ = new QPushButton(QStringLiteral("CLICK TO SAVE VALUES AND CLOSE THIS WINDOW = ESC"), this);
    closeButton_->setObjectName(QStringLiteral("ResValButt"));
    closeButton_->setFocusPolicy(Qt::NoFocus);
    // The delegate's callback clicks the close button, so Esc inside a cell runs the same
    // saveAndClose as Esc anywhere else in the editor.
    grid_->setItemDelegate(new SaveOnEscDelegate(grid_, [this] { closeButton_->click(); }));
    // The format column's button steps its code, as Insert and Space do; it is never typed in.
    auto* buttons = new ui::CellButtonDelegate(grid_, ColFormat, [](const QModelIndex&) { return ui::CellButtonDelegate::Button::Push; });
    connect(buttons, &ui::CellButtonDelegate::pressed, this, [this] { cycleFormat(); });
    connect(closeButton_, &QPushButton::clicked, this, &NormalValueEditor::saveAndClose);
    // itemChanged fires for every setText and setData. loading_ skips those that come from load,
    // while cycleFormat's setText is meant to get through and be written.
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!loading_)
            cellChanged(item->row(), item->column());
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        // Indexed by column; the format column's entry is nullptr because that column shows
        // FormatLegend() instead.
        static const char* helps[] = {"Sorting Number of the Examination Result...",
                                      "Caption/Description that will appear on the Result form...", nullptr,
                                      "Normal Range Values of the Procedure/Examination..."};
        if (!i.isValid())
            return;
        help_->setText(i.column() == ColFormat ? FormatLegend() : QString::fromLatin1(helps[i.column()]));
    });
    hide();
}

void NormalValueEditor::open(const QString& templateDb, int templateNo, int nums, bool powerUser)
{
    templateDb_ = templateDb;
    templateNo_ = templateNo;
    nums_ = nums;
    powerUser_ = powerUser;
    load();
    QWidget* p = parentWidget();
    // The lower two thirds of the parent, 20 px in from each side. For example, a 900x600 parent
    // gives an 860x380 frame at y 200, a 280 px grid, help at y 288 and the button at y 336.
    setGeometry(20, p->height() / 3, p->width() - 40, p->height() * 2 / 3 - 20);
    grid_->setGeometry(6, 6, width() - 12, height() - 100);
    grid_->setColumnWidth(ColNums, 50);
    grid_->setColumnWidth(ColCaption, int(width() * 0.40));
    grid_->setColumnWidth(ColFormat, 70);
    help_->setGeometry(6, height() - 92, width() - 12, 44);
    closeButton_->setGeometry(6, height() - 44, width() - 12, 38);
    show();
    raise();
    // With all rows, the caret starts on the order number; with one row, it starts on the normal
    // values, which every user may change.
    grid_->setCurrentIndex(model_->index(0, nums_ < 0 ? ColNums : ColNormal));
    grid_->setFocus();
}

void NormalValueEditor::retarget(int templateNo)
{
    // Ignored while hidden. A shown editor always switches to all rows, keeping its database and
    // power-user flag.
    if (!isVisible())
        return;
    templateNo_ = templateNo;
    nums_ = -1;
    load();
}

void NormalValueEditor::load()
{
    loading_ = true;
    model_->removeRows(0, model_->rowCount());
    const auto rows = ReadTemplateRows(templateDb_, templateNo_, false);
    // A failed read is warned about and leaves the grid empty.
    if (!rows)
        boxes::Warning(rows.error());
    for (const TemplateRow& r : rows ? rows.value() : std::vector<TemplateRow>()) {
        if (nums_ >= 0 && r.nums != nums_)
            continue;
        auto* nums = new QStandardItem(QString::number(r.nums));
        nums->setData(r.nums, kOldNums);
        auto* caption = new QStandardItem(r.fieldz);
        auto* format = new QStandardItem(QString::number(r.formatz));
        auto* normal = new QStandardItem(r.ender);
        // Captions and the order belong to a power user; the order only in the all-rows view.
        nums->setEditable(powerUser_ && nums_ < 0);
        caption->setEditable(powerUser_);
        format->setEditable(false);  // changed by its cycle only
        model_->appendRow({nums, caption, format, normal});
    }
    loading_ = false;
}

void NormalValueEditor::cellChanged(int row, int column)
{
    auto text = [this, row](int c) { return model_->item(row, c)->text().trimmed(); };
    // A non-number in a numeric column is warned about, and load() rereads the stored rows,
    // dropping the typed text. For example, "1a" fails toInt.
    if (column == ColNums || column == ColFormat) {
        bool ok = false;
        text(column).toInt(&ok);
        if (!ok) {
            boxes::Warning(QStringLiteral("Only numeric values are allowed here."));
            load();
            return;
        }
    }
    TemplateRow r;
    r.nums = text(ColNums).toInt();
    r.fieldz = model_->item(row, ColCaption)->text();
    r.formatz = text(ColFormat).toInt();
    r.ender = model_->item(row, ColNormal)->text();
    // For example, a row loaded as 5 and renumbered to 7 is written with old 5; kOldNums then
    // becomes 7, so a later edit of that row finds it as 7.
    const int old = model_->item(row, ColNums)->data(kOldNums).toInt();
    const Result<void> w = WriteTemplateRow(templateDb_, templateNo_, old, r);
    // On a failed write, load() shows the rows as stored again.
    if (!w) {
        boxes::Warning(w.error());
        load();
        return;
    }
    // setData emits itemChanged too; without the flag the row would be written a second time.
    loading_ = true;
    model_->item(row, ColNums)->setData(r.nums, kOldNums);
    loading_ = false;
}

void NormalValueEditor::saveAndClose()
{
    // A value still in its cell editor is written first.
    if (QWidget* open = ui::CommitOpenCell(grid_))
        emit grid_->itemDelegateForIndex(grid_->currentIndex())->closeEditor(open, QAbstractItemDelegate::NoHint);
    hide();
    emit closedEditor();
}

void NormalValueEditor::cycleFormat()
{
    const QModelIndex i = grid_->currentIndex();
    // Acts only when the current cell is in the format column. The new text goes through
    // itemChanged to cellChanged and is written at once.
    if (!i.isValid() || i.column() != ColFormat)
        return;
    QStandardItem* item = model_->item(i.row(), ColFormat);
    item->setText(QString::number(NextFormatCode(item->text().toInt())));
}

bool NormalValueEditor::handleKey(int key)
{
    if (key == Qt::Key_Escape) {
        closeButton_->click();
        return true;
    }
    if ((key == Qt::Key_Insert || key == Qt::Key_Space) && grid_->currentIndex().column() == ColFormat) {
        cycleFormat();
        return true;
    }
    return false;
}

QList<QWidget*> NormalValueEditor::hoverAreas() const
{
    // Casts away const because the list holds non-const widgets.
    return {const_cast<NormalValueEditor*>(this), grid_};
}

}  // namespace tarn::results
