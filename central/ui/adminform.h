#pragma once
// AdminForm: the administrator's library. One list of entries (reference tables, the chart
// of accounts, a posted sale's lines, any database by free SQL) and one grid that shows the
// chosen entry; F1 add, F2 edit, F3 delete, F4 stop. Every store goes through the entry's
// data module (adminlib, accounts, saleentries, dbbrowser); the screen shows their outcome.

#include "central/core/accounts.h"
#include "central/core/browserlisting.h"
#include "central/core/dbbrowser.h"
#include "central/core/saleentries.h"
#include "central/ui/admincolumns.h"
#include "framework/ui/dataview.h"
#include "framework/ui/popupform.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <QPointer>
#include <QTableView>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tarn::ui {
class IconButton;
}

namespace tarn::central {

class NumberCellDelegate;
class TextGridModel;

// The rows of a page the browser's grid reads at a time.
inline constexpr int kBrowsedPageRows = 200;

// A typed cell is stored from within the grid's commit of its editor, which the grid may close
// while a box or a wait runs (Enter closes it once the events are served): while this lives,
// the editors open in the grid's viewport are not deleted, and those the grid let go are
// deleted once the commit is done with them.
class EditorsKept : public QObject {
public:
    explicit EditorsKept(QWidget* viewport);
    ~EditorsKept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QPointer<QWidget>> editors_;
    std::set<QObject*> asked_;
};

// The library's grid. Its cells are stored as the user leaves them, and Esc in a cell being
// typed leaves it so as well: what was typed is committed (stored, or refused in words) instead
// of dropped without a word as a cancelled edit. Only input a refusal kept, which waits to be
// confirmed, goes unstored with Esc.
class AdminGrid : public ui::DataView<QTableView> {
public:
    using DataView::DataView;

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

// Registers the library (icon 17) in the dispatcher's table.
void RegisterAdminLibrary();

class AdminForm : public ui::PopupForm {
    Q_OBJECT
public:
    explicit AdminForm(QWidget* parent = nullptr);
    ~AdminForm() override;

    QComboBox* entries() const { return list_; }
    QTableView* grid() const { return grid_; }
    QString gridCaption() const;
    TextGridModel* gridModel() const { return model_; }
    QComboBox* databases() const { return databaseChooser_; }
    QString modeText() const;
    bool buttonShown(int i) const;
    void chooseEntry(const QString& entry);
    void command(int i);  // F1..F4
    void showProperties();
    // What the screen says while long work runs (a check, a statement, a wait for another
    // workstation); empty when none runs or it has not yet taken a moment.
    QString notice() const;
    // Tests replace the file chooser of the database browser.
    static std::function<QString(QWidget*)>& FilePicker();

protected:
    bool previewKey(QKeyEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Mode { View, Add, Update };
    void putDatas(const QString& sortField = {});
    void assignAccess(int set);
    // The grid's caption; empty hides it.
    void setGridCaption(const QString& text);
    void setMode(Mode m);
    void fill(const QStringList& captions, const std::vector<std::vector<QVariant>>& rows, const std::vector<qint64>& ids);
    // The browser's rows, read a page at a time as the grid shows them from the statement's
    // listing. showBrowsed shows a run's rows from their first; the run the grid already reads
    // from (its run again stopped or refused) stays as the grid holds it: the rows read, where
    // the user was, the columns as they were laid.
    void fillBrowsed();
    void showBrowsed();
    // A browsed row shown as the file holds it now (read again by its identity); nothing: it is
    // no longer there, and is shown removed (false).
    bool showBrowsedRow(int row, qint64 rowid, const std::optional<BrowserRow>& now);
    // The browser's changes of a row, each with the screen alive while it waits for another
    // workstation that holds the file (Esc ends the wait, and nothing is changed): a typed cell,
    // the new row (the refusal's text; stopped: the user ended the wait), a delete.
    void browsedCellEdited(int row, int column, const QString& typed);
    QString storeBrowsedRow(int row, bool& stopped);
    void deleteBrowsedRow(int row);
    // The grid's pages another workstation kept from being read at once, those shown read with
    // the screen alive (Esc leaves them not read), the others left to be read when shown.
    void readWaitingPages();
    // What the screen says while it waits for another workstation holding the file (the
    // browsed one when none is named).
    QString waitingNotice(const QString& what, const QString& path = {}) const;
    // A browsed row as the grid shows it, for the check of its edit or delete.
    BrowserAsShown browsedAsShown(int row) const;
    // Checks the statement and runs it once to its end, the screen alive meanwhile (Esc stops
    // it: a refusal without a text); on success it is the one the grid shows.
    Result<void> runBrowsed(const QString& sql);
    // The grid grows as the listing's pass keeps its rows.
    void growBrowsed();
    // Ctrl+End while the rest of a statement's rows are still being kept.
    void browsedToTheEnd();
    // What every fill ends with: alignments, number cells, hidden columns and widths.
    void finishFill();
    // The stored identity of a shown row (0: a row not stored).
    qint64 rowId(int row) const;
    // The shown entry's columns, by its layout table.
    std::vector<AdminColumn> columnsOfEntry(int count) const;
    // Gives each column its width: the fixed ones theirs, the shares what the fixed ones
    // leave of the grid, and every column at least the width of its texts.
    void layColumns();
    // What a cell needs to show the largest amount the system keeps.
    int largestAmountWidth() const;
    // A stored row shown as the file holds it.
    void showStored(int row, const std::vector<QVariant>& values);
    // The stored row (a simple table's or an account) read again just before an action on it;
    // nothing when it changed or went since the grid showed it (what to tell the user in *why)
    // or cannot be read (said here). Compared in `relied` (what the action writes or relies on,
    // SimpleRowRelies or AccountRelies), every column when none is named.
    std::optional<db::AsShown> rowAsShown(int row, QString* why, const QStringList& relied = {});
    // A stored row as the user knows it (for the words of a refusal), and the mark of the read
    // the grid showed it from (a simple table's row or an account; none for another entry).
    QString shownName(int row) const;
    db::ReadMark readMarkOf(int row) const;
    // Tells why an action on a row was refused and shows the entry as it is now.
    void tellStale(const QString& why);
    // The identity of a stored row of the entry shown (0: none).
    qint64 storedId(int row) const;
    // A typed cell refused (why): the user is told, the row (id; 0: the row being added, or a
    // sale's line) is shown as it is now, and what was typed is kept: the cell's editor opens
    // again over it holding the text, marked where it differs from what is stored now, stored
    // only when the user confirms it again. Over a row that went (removed since the grid read
    // it, whatever row took its row id), the text is offered for copying instead, with words
    // that say it was removed.
    void keepRefusedCell(int row, qint64 id, int column, const QString& typed, const QString& why);
    // The cell's editor opened again over what the cell shows, holding what was typed, marked.
    void keepTypedCell(int row, int column, const QString& typed);
    // A kept cell's editor closed without storing what it holds (the user leaves the mode, the
    // entry or the screen instead of confirming it).
    void dropKeptEditor();
    // The entry read again after a refusal, the mode going on (F4 alone ends it).
    void reloadKeepingMode();
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);
    void applyLocks();
    void cellEdited(int row, int column);
    // Stores the row being added; false when it was refused (it stays, shown as not stored).
    // Once no new row is open the screen goes on editing the stored rows: Update mode.
    bool storeNewRow();
    // A new row with nothing typed into it (it is no record: leaving it drops it).
    bool newRowUntouched() const;
    // The row left with the entry or the screen: what is typed in its open cell counts, stored
    // as leaving the cell stores it, and a new row is stored as leaving it stores it. False when
    // either was refused (the user was told; the entry and the screen stay).
    bool settleNewRow();
    void deleteRow();
    void loadSaleView();
    bool askDocument();
    bool openBrowser(bool first, const QString& sortField);
    // The browsed file opened and checked, the screen alive meanwhile; stopped by Esc: a
    // refusal without a text.
    Result<BrowserTables> checkBrowsedFile();
    // The browsed file's tables, the screen alive meanwhile (stopped: a refusal without a text).
    Result<BrowserTables> readTableNames();
    // Long work of the browser on a thread of its own while the screen stays alive: after a
    // moment it says `saying` (work may say more through its second argument, from its thread);
    // once the work has waited a moment for another workstation that holds the file, it says
    // `waiting` (waitingNotice). Esc sets the work's stop flag, and nothing else waits then: the
    // pages asked for meanwhile stay not read until the user goes to them. True when it was
    // stopped.
    using AliveWork = std::function<void(const std::atomic<bool>& stop, const std::function<void(QString)>& say)>;
    bool runWhileAlive(const QString& saying, const QString& waiting, const AliveWork& work);
    // The same for work that runs only because another workstation holds the file (it was not
    // read at once): it says `waiting` from the first.
    bool runWhileAlive(const QString& waiting, const AliveWork& work) { return runWhileAlive(waiting, waiting, work); }
    void showFirstEntry();
    void toggleFlag();
    // Sale entries: the corrections held until F4 (the document's books are checked together).
    // Before they would be dropped the user chooses: store them (F4's check; a refusal keeps
    // them and the screen), drop them, or stay. True: go on.
    bool settleCorrections();
    bool storeCorrections();
    bool superUser() const;

    QComboBox* list_ = nullptr;
    QTableView* grid_ = nullptr;
    TextGridModel* model_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QComboBox* databaseChooser_ = nullptr;
    QLabel* databaseCaption_ = nullptr;
    QLabel* gridCaption_ = nullptr;  // the browser's statement above its rows
    QPushButton* propertiesButton_ = nullptr;
    QPlainTextEdit* propertiesText_ = nullptr;
    QLabel* hoverCaption_ = nullptr;
    QLabel* checkLabel_ = nullptr;  // how far the check of a browsed file or a statement is
    std::atomic<bool>* checkStop_ = nullptr;  // set while one runs
    bool pagesPending_ = false;  // pages waited meanwhile: read once it is done
    QTimer* pageWait_ = nullptr;  // pages not read at once are waited for when it runs out
    bool busyCursor_ = false;
    NumberCellDelegate* numberCells_ = nullptr;
    int delegatedColumns_ = 0;
    std::array<ui::IconButton*, 4> buttons_{};
    std::array<QLabel*, 4> keys_{};
    std::vector<qint64> ids_;
    std::vector<std::vector<QVariant>> listed_;  // simple tables: each row's values as shown
    std::vector<db::ReadMark> listedAt_;         // and the mark of the read that gave them
    std::vector<Account> accounts_;  // the chart: each row as shown
    std::vector<AdminColumn> columns_;
    QString entry_;
    Mode mode_ = Mode::View;
    int newRow_ = -1;
    int refusedCells_ = 0;  // typed cells refused so far (a leave waits for none)
    // The list's current entry changed on the way to the user's choice (which then needs no
    // second load); a choice without a change is the same entry chosen again.
    bool entryChanged_ = false;
    // Sale entries.
    QString document_;
    std::vector<SaleEdit> pending_;
    db::AsShown saleLines_;  // the document's lines shown, which the corrections are made on
    int saleIndex_ = 0;  // the database shown
    // Browser.
    QString browsePath_;
    QString baseSql_ = QStringLiteral("select * from ");
    QString sql_;
    QString browseTable_;
    QStringList browseFields_;
    std::vector<BrowserColumn> browseColumns_;
    std::shared_ptr<BrowserListing> listing_;  // the shown statement's rows
    std::weak_ptr<const BrowserListing> filledFrom_;  // the listing the grid's rows are read from
    QTimer* keeping_ = nullptr;  // while its pass keeps the rest of them
};

}  // namespace tarn::central
