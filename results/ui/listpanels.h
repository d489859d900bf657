#pragma once
// The two finding lists of the editor's search strip: SeqPanel (SeqList and SeqList2, every
// examination of the year or of the file number, with the PowerUser's renumbering) and
// PatPanel (the client list PatGrid over the local xName, with its type-ahead, its order by
// column and the client field edit). They are given the search keys when they open and tell the
// editor by their signals what was chosen; the editor fills its boxes and searches.

#include <QList>
#include <QFrame>
#include <functional>
#include <memory>
#include <optional>

#include "platform/db.h"
#include "results/core/lists.h"

class QEventLoop;
class QLabel;
class QListWidget;
class QTableView;

namespace tarn::results {

class NameListModel;
class NamesInAdvance;

class SeqPanel : public QFrame {
    Q_OBJECT
public:
    explicit SeqPanel(QWidget* parent);
    // Opens the lists for the file box's number (0: every file) with the sequence box's line
    // chosen, at the place the editor gave it; false when there was nothing to list (the
    // notice was shown).
    bool open(const QString& fileText, const QString& seqText);
    void close();
    // F5 in SeqList, a click on either heading: the PowerUser gives the selected sequence a
    // new number.
    void renumber();
    // For the tests: runs as the lists are about to be read again to show a line as it is now
    // after a refusal, where another workstation's write may land.
    void setBeforeLinesAsNow(std::function<void()> hook) { beforeLinesAsNow_ = std::move(hook); }
    QListWidget* seqList() const { return seqList_; }
    QListWidget* procedureList() const { return procedureList_; }
    QLabel* heading() const { return seqHeading_; }
    // The panel and its lists: where the editor's hover looks come to rest.
    QList<QWidget*> hoverAreas() const;

signals:
    // The lists were shown (true) or hidden over the editor's record.
    void openChanged(bool open);
    // The sequence of the chosen line (the editor's sequence box shows it).
    void sequenceHighlighted(const QString& seq);
    // Enter or a double-click: the sequence to search.
    void sequencePicked(const QString& seq);
    // The PowerUser's renumbering is stored; the lists are closed.
    void renumbered(qint64 newSeq);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // open(); shown: a line read before, shown again as it is now (shownGone: its row id no
    // longer names its examination).
    bool fill(const QString& fileText, const QString& seqText, const SeqLine* shown, bool* shownGone);
    void selectLine(int row, bool fillBox);
    void pick();
    void followScroll(QListWidget* scrolled, QListWidget* other);

    QLabel* seqHeading_;
    QLabel* procedureHeading_;
    QListWidget* seqList_;
    QListWidget* procedureList_;
    int pageRows_ = 0;
    bool syncing_ = false;
    // The lines as read when the lists were opened, and the search keys they were opened with.
    std::vector<SeqLine> lines_;
    QString fileText_;
    std::function<void()> beforeLinesAsNow_;
};

class ClientListPanel : public QFrame {
    Q_OBJECT
public:
    explicit ClientListPanel(QWidget* parent);
    ~ClientListPanel() override;
    // Opens the list at the file box's number, at the place the editor gave it; false when
    // there was nothing to list (the notice was shown).
    bool open(const QString& fileText);
    // Hides the list; asks for the search again when a client was edited.
    void close();
    void pick();
    // Column header click: the list's order (0 the shown name, 1 account, 2 file number).
    void orderBy(int column);
    // The field edit of the current row's client.
    void editField();
    QTableView* grid() const { return grid_; }
    // The panel and its grid: where the editor's hover looks come to rest.
    QList<QWidget*> hoverAreas() const;
    QString typedText() const { return typed_; }
    bool clientEdited() const { return clientEdited_; }

signals:
    void openChanged(bool open);
    // The file box's text was no number: it is to read 0 again.
    void fileNumberUnreadable();
    // Enter or a double-click: the file number of the chosen client.
    void clientPicked(const QString& fileText);
    // Closed after a client was edited: the record is to be searched again.
    void searchRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Brings the copy up to the server on its own thread (NamesInAdvance). Taking longer than a
    // moment, the panel shows that the list is being prepared, the screen stays alive and Esc,
    // or the focus leaving the panel, leaves it: the copy goes on, and the next opening waits
    // for it. False when left, or when the copy failed (its warning shown).
    bool prepare();
    bool waitFor(const NamesInAdvance& work);
    bool requery();
    void fitColumns();
    void goToRow(std::optional<int> row);
    void typeAhead();
    QString cell(int column) const;

    QLabel* caption_;
    QTableView* grid_;
    NameListModel* model_;
    // The copy made ready while the editor is used (see NamesInAdvance).
    std::unique_ptr<NamesInAdvance> advance_;
    QEventLoop* waiting_ = nullptr;
    bool preparing_ = false;
    bool preparingShown_ = false;
    int order_ = 3;  // the order it opens in (kOpeningOrder)
    QString typed_;
    bool clientEdited_ = false;
    bool editing_ = false;
};

}  // namespace tarn::results
