#pragma once
// AdminPanel: the administration list of the sale screen over the issued receipts or charge
// invoices. The list grid (CSIGrid) with its number search and the "Display All" option; the
// lines of the document on the current row are the sale screen's to show (documentShown), in
// its basket grid under the list. Every column with a cell button runs an action on the
// current document: cancel or activate, print, a new number or a new date and time, the
// requesting doctor or the referrer, the check or card data. The writes are the engine's
// (DocAdmin, DocumentStore); this panel asks and shows.

#include "cashier/core/docadmin.h"
#include "cashier/core/documents.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;

namespace tarn::cashier {

// The list: number, date, explanation, payor or particulars, check and card columns, encoder.
// Its rows are read as the grid shows them (AdminList), never all at once.
class AdminListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // A page or a step of reading on that another workstation's hold of the book stopped is
    // tried again after this, and so is the document of the current row.
    static constexpr int kRetryMs = 1000;

    void setList(AdminList list);
    // What the user typed for a refused change of the document with the row id, shown over
    // the document as it is now: in each cell where it differs from what is stored now, marked
    // (amber, and a tooltip of what is stored); a typed text without a cell of its own marks the
    // cell of its action with the tooltip alone. No row id: nothing kept.
    struct KeptCells {
        struct Cell {
            QString text;  // empty: the cell's own text
            QString tip;
        };
        qint64 rowid = 0;
        std::map<int, Cell> cells;  // by column, only those that differ
    };
    void setKept(KeptCells kept);
    // No rows; the columns stay those of the kind shown.
    void clear();
    std::optional<AdminRow> rowAt(int row) const;
    // The row read again from the book now (waiting at most atMostMs for another workstation);
    // the grid shows it so.
    Result<std::optional<AdminRow>> rereadRow(int row, int atMostMs = AdminList::kGlanceWaitMs);
    // The row of the document with the header's row id; -1 when the list does not hold it.
    int rowOfDocument(qint64 rowid);
    // Reads the rest of the list now, so that its last row is its real last.
    void readAll();
    // The row of the document: by its seven digits, or by the number they read as (the first
    // in the list's order); -1 when absent. The list is read on as far as the document lies.
    int rowOfNumber(const QString& digits);
    int rowOfValue(qint64 number);
    size_t heldRows() const { return list_.heldRows(); }
    // The mark of the list's read (AdminList::mark).
    const db::ReadMark& mark() const { return list_.mark(); }
    bool receipts() const { return receipts_; }
    // The columns whose cell button runs an action.
    bool hasAction(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The rest of the list, read a step at a time while the screen stays live.
    void readOn();
    // The rows the list has read since the grid last heard, given to it.
    void showRead();
    // The documents the list put in above rows the grid knows of, given to it.
    void showPlacedLate();

    // A cell's text as the document now holds it.
    QString text(const AdminRow& r, int column) const;

    mutable AdminList list_;  // reads and drops pages as rows are asked for
    KeptCells kept_;
    int shown_ = 0;  // the rows the grid knows of
    bool receipts_ = true;
    QTimer* more_ = nullptr;
    mutable QTimer* redraw_ = nullptr;  // the rows drawn again once a page could not be read
};

class AdminPanel : public QFrame {
    Q_OBJECT
public:
    explicit AdminPanel(QWidget* parent);
    // Fills the list of the kind with the documents "Display All" selects and shows it on
    // reference (the seven digits, or empty for the first row). The documents are read with the
    // screen alive, a notice over it while another workstation holds the book. False, with the
    // list hidden, when there is none (the caller tells the cashier) or when they could not be
    // read (told here: readFailed()).
    bool open(DocKind kind, const QString& reference = {});
    // The last opening could not read the documents; the cashier was told why.
    bool readFailed() const { return readFailed_; }
    DocKind kind() const { return kind_; }
    // The action of a column on the current row (the cell buttons, F5, F6 and Insert).
    void runColumn(int column);
    // F5, F6, Insert and Esc while the panel is open; true when the key was used.
    bool panelKey(int key);

    enum class State { Posted, Unposted, Cancelled };
    // The state of the document shown under the list (its banner). The actions read the
    // current row's own state when they run.
    State state() const { return shownState_; }

    // "Display All": every client's documents. A screen opened on a document search lists
    // them all and keeps the option out of reach.
    bool allRecords() const;
    void setAllRecords(bool all, bool fixed);
    // The sale screen's rate toggle, read when a document is printed from the list.
    void setRatesHidden(std::function<bool()> hidden) { ratesHidden_ = std::move(hidden); }
    // The sale screen's sale date, which a receipt cleared back to cash takes as its check date.
    void setSaleDate(std::function<QDate()> date) { saleDate_ = std::move(date); }
    bool hasDocuments() const { return model.rowCount() > 0; }

    // Printing a document, replaceable by a test: charge, seven digits, slip kind (receipt 1,
    // laboratory 2, radiology 3, other 0), hidden rates.
    using Printer = std::function<void(bool charge, const QString& digits, int kind, bool hideRates)>;
    static Printer& Print();

    QLabel* title = nullptr;
    QLineEdit* search = nullptr;  // number search
    QTableView* list = nullptr;
    QCheckBox* allCheck = nullptr;
    QLabel* exitLabel = nullptr;  // the X
    AdminListModel model;

    // The banner's caption of a state.
    static QString StateText(State s);

signals:
    // Esc or the X: the list is done.
    void closeRequested();
    // The current row changed or its document changed: its lines, the row's payor (receipts)
    // or particulars (invoices), and its requesting doctor or company. No row: no lines.
    void documentShown(const DocumentLines& lines, const QString& heading, const QString& referredBy);
    // The document of the list's kind numbered oldDigits is numbered newDigits now.
    void renumbered(const QString& oldDigits, const QString& newDigits);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the list is read by: its kind, "Display All" and the client, as the screen holds them.
    struct ListQuery {
        DocKind kind = DocKind::Receipt;
        bool all = true;
        QString clientNo;
    };
    ListQuery query() const;
    // The list read anew, standing on a document (by its row id, or by its seven digits), with
    // the rows in sight at first read too, so that the grid shows them without reading: engine
    // calls only, for a thread of its own (ui::WhileSaving), which then lets go of the list's
    // connection.
    struct ListRead {
        Result<AdminList> list;
        int at = -1;
    };
    ListRead readList(const ListQuery& q, qint64 rowid, const QString& digits = {}) const;
    // The list read anew with the screen alive (a notice over it while another workstation
    // holds the book).
    ListRead readListWaiting(qint64 rowid, const QString& digits = {});
    // The list as read again, standing on its document and column. One that could not be read
    // leaves the list as it was shown and says why, after `before` in the same box (told first
    // otherwise).
    void showRead(ListRead read, int column, const QString& before = {});
    // The row becomes current, in sight.
    void standOn(const QModelIndex& at);
    // After an action: the list read again, standing on the document (by its row) and column.
    void returnTo(qint64 rowid, int column = 0);
    // The current row's document below the list, read waiting at most atMostMs for another
    // workstation. One that could not be read is said so, with no state, and is read again a
    // moment later.
    void showCurrent(int atMostMs = AdminList::kGlanceWaitMs);
    void showAgainLater();
    void fitColumns(bool anew);
    void searchNumber();
    void allClicked();
    // The current row read again, with its document as shown now; nothing, the user told and the
    // list read again, when its document is no longer in the book or cannot be read, and before
    // a question (what the action relies on given), when another workstation changed what the
    // action relies on since the list showed it (what differs is told and it is shown as it is
    // now: a question about it as it is now could undo the other workstation's change by a reflex
    // answer).
    struct Current {
        AdminRow row;
        DocumentAsShown doc;
    };
    std::optional<Current> currentNow(const std::optional<DocumentRelies>& beforeQuestion);
    static State StateOf(const DocumentLines& lines);
    // The row's document state read now; nothing, with the reason shown, when it cannot be read.
    std::optional<State> stateOf(const AdminRow& r);
    void cancelOrActivate(const Current& c);
    void print(const AdminRow& r);
    void renumberOrRedate(const Current& c);
    void renumber(const Current& c);
    void redate(const Current& c);
    void editNote(const Current& c);
    void correctPayment(const Current& c, bool card);

    // What the user typed for a change the book refused, kept over the document as it is now
    // until it is saved, its boxes are cancelled or the list is opened anew.
    enum class Action { Renumber, Redate, Doctor, Referrer, Check, Card };
    struct KeptInput {
        qint64 rowid = 0;
        Action action = Action::Renumber;
        QStringList typed;  // the answers in the order the action asks for them
        QString storedNote;  // a note: what the examinations hold now
    };
    // The kept answer `at` of the action on the row's document, or the preset otherwise.
    QString keptOr(const AdminRow& r, Action action, int at, const QString& preset) const;
    // The action's boxes were answered to the end or given up: nothing of it is kept.
    void dropKept(const AdminRow& r, Action action);
    // What a refused change reads after it, in the same wait as the change (the two wait no
    // longer than the lock wait together): the document as it is now, the examinations' note
    // for a note, and the list standing on it.
    struct AfterRefusal {
        Result<std::optional<DocumentAsShown>> now = std::optional<DocumentAsShown>();
        std::optional<Result<CaseNotes>> notes;
        std::optional<ListRead> list;
    };
    AfterRefusal readAfterRefusal(const Current& c, Action action, const ListQuery& q) const;
    // A change refused (error): its input is kept and marked over the document as it is now,
    // or, when the document is gone, offered for copying before it is dropped.
    void refused(KeptInput input, const QString& error, int column, AfterRefusal after);
    void showKept();

    DocAdmin admin_;
    DocumentStore store_;
    std::function<bool()> ratesHidden_;
    std::function<QDate()> saleDate_;
    DocKind kind_ = DocKind::Receipt;
    State shownState_ = State::Unposted;
    QString shownWhat_;  // the current row's document as last shown, to name it when it is gone
    std::optional<DocumentAsShown> shownDoc_;  // the current row's document as last shown
    std::optional<KeptInput> kept_;
    bool readFailed_ = false;
    QTimer* showAgain_ = nullptr;
    int showAgainLoop_ = 0;  // the loop level the document could not be read at
};

// "OR"/"AR" list captions and texts the screen and its tests share.
QString AdminTitle(DocKind kind);

}  // namespace tarn::cashier
