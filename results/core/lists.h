#pragma once
// The two finding lists of the result editor's search strip without their windows: the
// sequence lists (every examination of the year, or of one file number, newest first) and
// the client list (the local copy xName of the department's clients). Beside them the two
// corrections they offer: a sequence given a new number, and a client's name, birth date,
// civil status or gender corrected. Each write is one transaction; each function returns its
// outcome for the screen to show.

#include "framework/background.h"
#include "framework/pagecache.h"
#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/result.h"

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <chrono>
#include <memory>
#include <list>
#include <optional>
#include <vector>

namespace tarn::results {

// One line of the sequence lists: SeqList shows seqNo, SeqList2 text.
struct SeqLine {
    qint64 seqNo = 0;
    QString text;  // "CBC (3/10/26 - 9:15 AM)", "UNKNOWN" when the row's date is not a date
    qint64 rowid = 0;  // the examination row the line shows
    db::ReadMark read;  // of the lines' read: a row added since under the row id is another examination
};

// The lines of the year (fileNo 0: every file), newest sequence first, at most 1,001; the
// database's error when it cannot be read.
Result<std::vector<SeqLine>> ReadSeqLines(const QString& resultDb, int year, qint64 fileNo);
inline constexpr int kSeqLinesMax = 1001;
// The lines, read again to show a line read before (`shown`, null: none) as it is now.
// shownGone: its row id no longer names the examination it showed (removed since its lines
// were read, whatever took the row id), told in the same read as the lines, so the line of
// that row id now is never taken for it.
struct SeqLinesNow {
    std::vector<SeqLine> lines;
    bool shownGone = false;
};
Result<SeqLinesNow> ReadSeqLinesAfter(const QString& resultDb, int year, qint64 fileNo, const SeqLine* shown);
QString NoSequenceText(int year, const QString& fileBoxText);

// Renumbering a sequence of the year.
QString RenumberPrompt(qint64 oldSeq);
struct SeqRenumberOutcome {
    enum Status { Renumbered, NotNumeric, OutOfRange, Taken, Failed, Stale };
    Status status = Failed;
    qint64 newSeq = 0;
    QString message;  // the warning (ask again) or the notice
    db::AsShown::State stale = db::AsShown::State::Same;  // Stale: how the line's examination is no longer as shown
    bool askAgain() const { return status == NotNumeric || status == OutOfRange || status == Taken; }
};
// The line's examination read again before an action on it: held as shown when it still reads
// as the line does (its sequence in the year, its text), nothing when it does not (changed or
// removed at another workstation, gone whatever examination took its row since the lines were
// read); the database's error when it cannot be read.
struct SeqLineNow {
    db::AsShown::State state = db::AsShown::State::Gone;
    db::AsShown shown;  // the examination as shown, when it still is (Same)
    // What the user reads when it is not.
    QString refusal(const SeqLine& line) const;
};
Result<SeqLineNow> ReadSeqLineNow(const QString& resultDb, int year, const SeqLine& line);
// answer: the input box's text (not empty). The check that the new number is free and the
// moves of xDetails and xRecords run in one transaction, so nothing changes when the number
// is taken or a statement fails. line: the examination of the line renumbered, as
// ReadSeqLineNow held it; the renumbering is refused (Stale) when it changed since (null: not checked).
SeqRenumberOutcome RenumberSequence(const QString& resultDb, int year, qint64 oldSeq, const QString& answer,
                                    const db::AsShown& line = {});

// The client list: makes the local xName (Dummy/pos3) the copy of xControls of the result
// database as it is now. A copy of the same database is brought up to date from the clients
// its log names since the copy was last brought to it (a client added, removed or changed);
// it is made whole again when there is none before, the database is another, the log cannot
// tell (a file without it, pruned past the copy, restored) or the changes are many. A copy is
// made whole keyed in each of the list's orders, and brought up to date in each. The server's
// file is only read, for moments (a whole copy reads its clients a part at a time, then catches
// up on what was written meanwhile); the copy is written alone. True when the copy
// changed, the database's error when it could not be read or made.
Result<bool> LoadNamesHere(const QString& resultDb);

// The copy brought to the server's clients as LoadNamesHere does, on a thread of its own, so
// that the screen stays alive however long it takes (making it whole takes seconds with years
// of clients). Started when a department's editor opens, so that the list's first opening
// finds it ready, and by each opening of the list, which shows that the list is being prepared
// until it is done. Ended early (the editor closed), its work stops and is rolled back.
// Its outcome is LoadNamesHere's.
class NamesInAdvance : public framework::BackgroundOutcome<Result<bool>> {
public:
    explicit NamesInAdvance(const QString& resultDb);
    const QString& resultDb() const { return resultDb_; }

private:
    QString resultDb_;
};

// The list's orders: 0 by the displayed name, 1 by account, 2 by file number (those of its
// columns' headers), 3 by last, first and middle name (the order it opens in).
inline constexpr int kNameOrders = 4;
inline constexpr int kOpeningOrder = 3;

// The list's position of the first row, in its order (kNameOrders), whose column (0 the
// displayed name, 1 the account) starts with text, the case of every letter and the spelling of
// an accented one (composed or not) making no difference; nothing when none does (or the list is
// empty); the database's error when the list cannot be read.
Result<std::optional<int>> FindNameRow(int order, int column, const QString& text);
// The position of the row with the file number (fileNo) or account (accno).
Result<std::optional<int>> FindNameRowByFile(int order, qint64 fileNo);
Result<std::optional<int>> FindNameRowByAccount(int order, const QString& accno);
QString NoClientText(int year);
// The list's caption while its copy is being prepared.
inline const QString kPreparingText = QStringLiteral("Preparing the Client List, Please Wait... (ESC = Hide this Window)");

// One client of the list as the field edit needs it (as the list shows it).
struct ListedClient {
    QString lastname, firstname, middlename, accno;
    qint64 fileno = 0;
    // How a refused edit names the client: "the record of LAST, FIRST (MIDDLE)".
    QString shownName() const;
};

// The field edit: the question for the field number, the field names and the value question.
QString FieldNumberPrompt();
// "Lastname" … "Gender" for "1" … "6"; nothing for any other answer.
std::optional<int> FieldNumber(const QString& answer);
QString FieldName(int field);
QString NewValuePrompt(int field);
inline const QString kInvalidFieldNumber = QStringLiteral("Sorry, You entered an Invalid Field Number.");

// The value of field 1..6 as it is stored (the answer upper-cased and cleaned, a birth date as
// a date); why the answer is refused (the value is to be asked again) when it is no date, civil
// status or gender.
Result<QString> ClientFieldValue(int field, const QString& answer);
// Applies the new value to the client's row of this department's result database (by file
// number), with the user as its encoder; the other departments' copies and the client master
// are the client records' to correct. Refused as ClientFieldValue refuses, when the name
// would make the client equal to another client of the department, or when the row of the file
// number is no longer the client the list showed in what the edit relies on (its account; for
// a name, its three names: changed at another workstation, or it is gone); the checks and the
// write are one transaction. Why nothing changed when it did not (the edit ends).
Result<> EditClientField(const QString& resultDb, const ListedClient& client, int field, const QString& answer);
// Whether the client's row still is the client as the list showed it, in what the edit of the
// field relies on (see EditClientField); a read failure counts as still (logged).
db::AsShown::State ListedClientNow(const QString& resultDb, const ListedClient& client, int field);

// The rows of the client list in one of its orders, read from the local copy by position as
// the grid shows them. Only the last few pages read are kept, so memory stays the same
// whatever the list holds. Columns: the displayed name "LAST, FIRST (MIDDLE)", the account,
// the file number, then the last, first and middle names (hidden by the grid).
class NameListModel : public QAbstractTableModel {
public:
    explicit NameListModel(QObject* parent = nullptr);
    ~NameListModel() override;
    // The list from the copy as it is now, in the order; the database's error when it cannot
    // be read (the list is then empty).
    Result<> load(int order);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    // The pages held now (never more than kPagesKept).
    int pagesHeld() const { return pages_.held(); }
    static constexpr int kPageRows = 128;
    static constexpr int kPagesKept = 8;
    static constexpr int kColumns = 6;

private:
    using Page = framework::PageCache<std::array<QVariant, kColumns>>::Page;
    const Page* page(int number) const;

    std::optional<db::Connection> conn_;
    int order_ = 0;
    int rows_ = 0;
    // The order's segments: the first key of each and the rows before it.
    std::vector<std::pair<qint64, int>> segments_;
    QVariant captions_[kColumns];
    framework::PageCache<std::array<QVariant, kColumns>> pages_{kPagesKept};
};

}  // namespace tarn::results
