#pragma once
// One library editor as the shared frame sees it: the window's texts and colours, the list's
// columns with their buttons, the entry fields, the list query, and the editor's save,
// remove and toggle. Each library is one class of this kind; the frame (libraryform.h) is
// the same for all of them. No widget here and no question: a question the save needs comes
// through the confirm callback, refusals come back as texts.

#include "listquery.h"

#include "central/core/rowagain.h"
#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tarn::central::library {

enum class ColumnRole {
    Text,     // shown only
    Flag,     // 0/1 shown as Yes/No
    Edit,     // the row's text, its button opens the entry panel
    Toggle,   // Yes/No with a button that flips it
    Remove,   // "<Click Button>": remove the row
    Rates,    // "<Click Button>": the rates per room type
    Account,  // the account code, its button opens the account chooser
    Package,  // the package maker (service packages)
};

struct Column {
    Column(QString caption_, QString field_, ColumnRole role_ = ColumnRole::Text, long width = 1800, QString orderBy_ = {},
           bool search_ = false)
        : caption(std::move(caption_)), field(std::move(field_)), role(role_), widthTwips(width), orderBy(std::move(orderBy_)),
          search(search_)
    {
    }
    QString caption;
    QString field;             // the column of the row shown; empty for a pure button
    ColumnRole role = ColumnRole::Text;
    long widthTwips = 1800;
    QString orderBy;           // a click on the head orders by this; empty: no order by head
    bool search = false;       // the grid's search key looks in this column
};

enum class FieldKind {
    Text,
    YesNo,     // "YES"/"NO": Y and N set it, Space flips it, locked against typing
    Cycle,     // one of a list of entries: Space/PgDn forward, PgUp back, locked against typing
    PickList,  // a list of choices opened by Space, the text may be filled by the type-ahead
    Locked,    // shown, not typed
};

struct Field {
    Field(QString caption_, int maxLength_ = 50, FieldKind kind_ = FieldKind::Text, QString typeAhead_ = {})
        : caption(std::move(caption_)), maxLength(maxLength_), kind(kind_), typeAhead(std::move(typeAhead_))
    {
    }
    QString caption;
    int maxLength = 50;
    FieldKind kind = FieldKind::Text;
    QString typeAhead;         // the column the type-ahead fill looks in; empty: none
};

// What stops a removal or a toggle: the text, and whether the system's warning box shows it
// (else the short message box).
struct Refusal {
    QString text;
    bool warningBox = false;
    explicit operator bool() const { return !text.isEmpty(); }
};

// The actions on a row of a list. Each compares the row, when its button is pressed and again
// inside its write, only in the columns it writes or relies on (LibraryEditor::relies): a change
// another workstation made to any other column refuses nothing and stays as it was made. A row
// removed since it was listed is no longer there, whatever row took its row id.
enum class RowAction {
    Edit,     // the entry panel's save
    Toggle,   // a Yes/No column's button
    Remove,
    Rates,    // the rate panel's save
    Account,  // the account code chosen
    Package,  // the package maker on a service package
};

struct SaveRequest {
    bool isNew = true;
    std::optional<db::Row> row;                     // the row being edited
    db::AsShown shown;                              // that row as the panel showed it
    bool stale = false;                             // out: the row changed or went meanwhile; nothing saved
    QStringList fields;                             // in: as typed; out: as cleaned
    std::function<bool(const QString&)> confirm;    // a Yes/No question; true goes on
    int focusField = -1;                            // out: the field to focus after a refusal

    // The fields, at least count of them (the missing ones empty).
    QStringList& padded(int count)
    {
        while (fields.size() < count)
            fields << QString();
        return fields;
    }
    // A refusal that sends the focus to field.
    Failure refuse(int field, QString text)
    {
        focusField = field;
        return Fail(std::move(text));
    }
    // The refusal of an edit whose row changed or went meanwhile: text says so.
    Failure refuseStale(QString text)
    {
        stale = true;
        return Fail(std::move(text));
    }
    // The refusal of field left empty: "<caption> field should not be empty. Re-check entries."
    Failure refuseEmpty(int field, const QString& caption);
};

// A save that could not read the library to check the entry, or could not write it: nothing
// was saved, and the user reads why.
Failure ReadForSaveFailed(const db::DbError& e);
Failure SaveFailed(const db::DbError& e);

class LibraryEditor {
public:
    virtual ~LibraryEditor() = default;

    virtual QString formKey() const = 0;
    virtual QString editorName() const = 0;
    virtual QString windowTitle() const { return editorName() + QStringLiteral("  "); }
    virtual QString countCaption() const { return QStringLiteral("Total Record Count:"); }
    virtual qint64 defaultColor() const { return 0xFF8000; }
    virtual qint64 titleColor() const { return 0x800000; }
    virtual int reportNumber() const = 0;
    virtual QString reportFormula() const { return {}; }
    // Non-empty: the editor has no display filter and F6 shows this.
    virtual QString noFilterMessage() const { return {}; }

    // The two views or kinds of the editor (suppliers and departments; other charges and
    // service packages): their option captions; empty for one. switchKind reloads nothing.
    virtual QStringList kindCaptions() const { return {}; }
    virtual int kind() const { return 0; }
    virtual void setKind(int) {}
    virtual bool viewSwitchByKey() const { return false; }  // F8 switches

    virtual std::vector<Column> columns() const = 0;
    virtual std::vector<Field> fields() const = 0;
    virtual ListQuery listQuery(int orderColumn) const = 0;
    // The list of a Cycle or PickList field.
    virtual QStringList choices(int /*field*/) const { return {}; }

    // The entry panel's texts for a new entry, given what the last entry left.
    virtual QStringList newEntry(const QStringList& previous) const;
    virtual QStringList entryOf(const db::Row& row) const = 0;
    virtual bool fieldLocked(int /*field*/, const std::optional<db::Row>& /*row*/) const { return false; }
    // A line the entry panel shows while an edit is open (a rename warning); empty: none.
    virtual QString editWarning() const { return {}; }

    // Stores the entry; the code stored, or the text to show (empty: stopped by an answer).
    virtual Result<QString> save(SaveRequest& request) = 0;

    virtual Refusal removeRefusal(const db::Row& row) const = 0;
    virtual QString removeQuestion(const db::Row& row) const = 0;
    // Deletes the row and what depends on it, testing again that it is not in use. By default
    // the row goes with its subsidiary id in the chart of accounts when the library keeps one.
    // Nothing is removed when the row is no longer as shown.
    virtual Result<void> remove(const db::Row& row, const db::AsShown& shown);
    virtual bool keepsSubsidiaryId() const { return false; }

    virtual Refusal toggleRefusal(const db::Row&, const QString& /*field*/) const { return {}; }
    // Flips a Yes/No column of the row (and whatever follows it), when the row is as shown.
    virtual Result<void> toggle(const db::Row& row, const db::AsShown& shown, const QString& field);

    // The columns of the row the action writes or relies on (`flag`: the column a toggle flips);
    // empty: every column listed. By default a toggle relies on the flag it flips from what was
    // shown, and a removal, which takes the whole row with it, on every column; each library
    // declares its edit.
    virtual QStringList relies(RowAction action, const QString& flag = {}) const;

    // The entry as the user knows it, for the message that it changed or went meanwhile.
    virtual QString entryName(const db::Row& row) const;
    // The list's row read again (see RowNow), `read` the mark of the read that listed it (ReadList's,
    // or the mark of a row as shown since, db::AsShown::mark()), compared in `columns` (relies;
    // empty: every column listed), which the row as shown then holds; a failure when the library
    // cannot be read.
    Result<RowNow> readAgain(const db::Row& listed, const db::ReadMark& read, const QStringList& columns = {}) const;
    // The library's row held as shown, as it is now, read as the list reads its rows (with its
    // row id); nothing when it is gone, whatever row took its row id since. A failure when the
    // library cannot be read.
    Result<std::optional<db::Row>> rowNow(const db::AsShown& shown) const;
    // A question the save asks about the row being edited, asked only after the row is read
    // again: a row changed or gone since shown is said so instead, and the request is stale.
    // Ok: the user answered Yes; a failure with an empty text: he answered No.
    Result<void> askAsShown(SaveRequest& request, const QString& question) const;
    // Inside the write of an action on a row of the library (attached as alias): the text the
    // user reads when the row is no longer as shown; empty when the action may go on.
    QString staleText(db::WriteTx& tx, const QString& alias, const db::AsShown& shown, const db::Row& row) const;

    // The table the list, the entry's type-ahead and the in-place writes use.
    QString table() const { return listQuery(0).table; }
};

// Whether the list's row changed (in `columns`, as readAgain) or went since the list read it (a
// refused action asks, to know whether the list must be read again); a library that cannot be
// read is logged and answers no.
bool ItemStale(const LibraryEditor& editor, const db::Row& listed, const db::ReadMark& read, const QStringList& columns = {});

// "Saving Failed! " / "Updating Failed! ", the name, " is already recorded as ", the kind.
QString DuplicateMessage(bool isNew, const QString& name, const QString& recordedAs);
// The type of the first row of a library table with this description whose type is not
// empty; empty when there is none. Throws db::DbError when the library cannot be read.
QString RecordedType(const QString& table, const QString& description);
// A flag's Yes/No text in the grid and the entry panel.
QString YesNo(bool on);
bool IsYes(const QString& text);

// Draws the next code of a series above its reserved codes (departments above 0000024,
// companies above C000001) and stores the row with it, in one write over the files named.
// insert runs inside the write with the code; the code stored is returned.
QString StoreNewCode(const db::WriteTx::Files& files, int kind,
                     const std::function<void(db::WriteTx&, const QString& code)>& insert);
// The lowest code a new row of the kind may get.
qint64 FirstFreeNumber(int kind);

}  // namespace tarn::central::library
