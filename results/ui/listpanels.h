#pragma once
// The two finding lists of the editor's search strip: SeqPanel (SeqList and SeqList2, every
// examination of the year or of the file number, with the PowerUser's renumbering) and
// PatPanel (the client list PatGrid over the local xName, with its type-ahead, its order by
// column and the client field edit). Choosing an entry fills the search keys and searches.

#include <QFrame>
#include <optional>

#include "platform/db.h"

class QLabel;
class QListWidget;
class QSqlQueryModel;
class QTableView;

namespace tarn::results {

class ResultForm;

class SeqPanel : public QFrame {
    Q_OBJECT
public:
    explicit SeqPanel(ResultForm* form);
    // Opens the lists for the file box's number (0: every file); false when there was nothing
    // to list (the notice was shown).
    bool open();
    void close();
    // F5 in SeqList, a click on either heading: the PowerUser gives the selected sequence a
    // new number.
    void renumber();
    QListWidget* seqList() const { return seqList_; }
    QListWidget* procedureList() const { return procedureList_; }
    QLabel* heading() const { return seqHeading_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void selectLine(int row, bool fillBox);
    void pick();
    void followScroll(QListWidget* scrolled, QListWidget* other);

    ResultForm* form_;
    QLabel* seqHeading_;
    QLabel* procedureHeading_;
    QListWidget* seqList_;
    QListWidget* procedureList_;
    int pageRows_ = 0;
    bool syncing_ = false;
};

class ClientListPanel : public QFrame {
    Q_OBJECT
public:
    explicit ClientListPanel(ResultForm* form);
    ~ClientListPanel() override;
    bool open();
    // Hides the list; searches again when a client was edited.
    void close();
    void pick();
    // Column header click: the list's order (0 name, 1 account, 2 file number).
    void orderBy(int column);
    // The field edit of the current row's client.
    void editField();
    QTableView* grid() const { return grid_; }
    QString typedText() const { return typed_; }
    bool clientEdited() const { return clientEdited_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool requery();
    void fitColumns();
    void goToRow(std::optional<int> row);
    void typeAhead();
    QString cell(int column) const;

    ResultForm* form_;
    QLabel* caption_;
    QTableView* grid_;
    QSqlQueryModel* model_;
    std::optional<db::Connection> conn_;
    int order_ = 0;
    QString typed_;
    bool clientEdited_ = false;
    bool editing_ = false;
};

}  // namespace tarn::results
