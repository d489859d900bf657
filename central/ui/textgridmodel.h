#pragma once
// TextGridModel: a grid of shown texts as an item model, filled whole, never cell by cell. It
// holds the column captions, the rows' texts, the stored key of each row (the first column's
// value as stored) and which cells are open for typing; a cell the user changes is reported
// by `edited`, a change the screen makes itself (setText) is not. The administrator's library
// grid, the library editor's rate and account panels and the package maker's lists show it.

#include "framework/pagecache.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarn::central {

class TextGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces everything: the column captions, the rows' texts, which columns are amounts
    // (right-aligned) and each row's stored key.
    void fill(const QStringList& captions, std::vector<QStringList> rows, const std::vector<bool>& amounts,
              const std::vector<QVariant>& keys);
    // Rows read a page at a time as the grid shows them, so that a grid of millions of rows
    // holds a few pages: read(first, count) gives the texts and key of rows first.. (fewer at the
    // end). The rows grow as the grid is scrolled to the last one read, or all are there at once
    // when their number is known (total), so that a jump to the last reads only the last page.
    // Cells open for typing by column (setOpen of any row); a row changed here is held.
    //
    // The reader reads at once or not at all (nothing: the file is held elsewhere, or the read
    // failed): such a page's rows show empty, marked not read, and take no typing, and
    // pagesWaiting is sent once the events are served. The screen then reads them its own way
    // (waitingPages) and gives each (setPage), or gives it up (givePageUp): its rows stay not
    // read, without asking the reader again, until readUnreadAgain.
    struct PagedRow {
        QStringList texts;
        QVariant key;
        bool removed = false;  // setRemoved
    };
    using PageReader = std::function<std::optional<std::vector<PagedRow>>(qint64 first, int count)>;
    void fillPaged(const QStringList& captions, const std::vector<bool>& amounts, PageReader read, int pageRows = 200,
                   qint64 total = -1);
    bool paged() const { return bool(read_); }
    int pageRows() const { return pageRows_; }
    // A paged grid whose rows are still being counted now has total of them (more only): the
    // last page read, which may have been short, is read again when next shown.
    void growPaged(qint64 total);
    std::vector<int> waitingPages() const;
    void setPage(int number, const std::vector<PagedRow>& rows);
    void givePageUp(int number);
    void readUnreadAgain();
    // Whether the row is on a page not read (it shows nothing stored).
    bool unread(int row) const;
    // A row of a paged grid read again when next shown (what was held of it here is dropped).
    void readAgain(int row);
    // A row shown as removed at another workstation (its head reads "x", its cells grey); it
    // stays so until the next fill.
    void setRemoved(int row, bool removed);
    bool removed(int row) const;
    void setKey(int row, const QVariant& key);
    // A row shown as not stored (its head reads "*", its texts red) until cleared.
    void setUnstored(int row, bool unstored);
    bool unstored(int row) const;
    // A column's alignment (until the next fill).
    void setColumnAlignment(int column, Qt::Alignment alignment);
    // An empty row at `row` (a new record being typed), and taken away again (left untouched).
    void insertEmptyRow(int row);
    void dropRow(int row);
    QString text(int row, int column) const;
    QStringList rowTexts(int row) const;
    QVariant key(int row) const;
    QString caption(int column) const;
    void setText(int row, int column, const QString& text);
    void setOpen(int row, int column, bool open);
    // A cell holding what the user typed over the value stored now (after a refused save):
    // marked, with what is stored now as its tip, while its text differs from that value.
    // The next fill drops it.
    void keep(int row, int column, const QString& typed, const QString& storedNow);
    bool kept(int row, int column) const;
    // The text that the last edit of the user replaced (to put back a refused one).
    QString replacedText() const { return replaced_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void edited(int row, int column);
    void pagesWaiting();

private:
    struct Cell {
        QString text;
        bool open = true;
        std::optional<QString> storedNow;  // kept input: the value stored now
    };
    struct Row {
        std::vector<Cell> cells;
        QVariant key;
        bool unstored = false;
        bool removed = false;
        bool unread = false;  // the placeholder of a page not read
    };
    void setColumns(const QStringList& captions, const std::vector<bool>& amounts);
    const Cell* cell(const QModelIndex& index) const;
    const Row* rowAt(int row) const;
    std::optional<std::vector<Row>> readPage(int number) const;
    Row rowOf(const PagedRow& p) const;
    // The rows of the page shown anew.
    void pageChanged(int number);
    // A mark of a row (drawn in role) set or cleared.
    void setMark(int row, bool Row::*mark, bool on, int role);
    // The row to change: in a paged grid it is held from here on.
    Row* changeRow(int row);

    QStringList captions_;
    std::vector<Qt::Alignment> alignments_;  // by column; none: the view's own
    std::vector<Row> rows_;
    QString replaced_;
    // Paged: the reader, the rows known, whether more may follow, the pages held, the rows
    // changed here, and which columns are open.
    PageReader read_;
    int pageRows_ = 200;
    int known_ = 0;
    bool more_ = false;
    std::optional<framework::PageCache<Row>> pages_;
    std::map<int, Row> changed_;
    std::vector<bool> openColumns_;
    // Pages not read, by number: waiting for the screen's read (true), or given up (false); what
    // their rows show; whether pagesWaiting is on its way.
    mutable std::map<int, bool> unread_;
    Row unreadRow_;
    mutable bool waitSaid_ = false;
};

}  // namespace tarn::central
