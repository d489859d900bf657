#pragma once
// The one frame of every library editor (LibraryEditor): the list with its button columns,
// the search key, the count, the entry panel, the display filter, the print preview, the
// kind options or the packages switch, and for the procedure libraries the rate and account
// panels and the package maker. What differs between the libraries comes from the editor.

#include "central/core/editor.h"

#include "framework/ui/popupform.h"

#include <QAbstractTableModel>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace tarn::central::library {

class RatePanel;
class AccountPanel;

// The list's rows shown by the editor's columns.
class LibraryModel : public QAbstractTableModel {
public:
    void reset(std::vector<Column> columns, std::vector<db::Row> rows);
    const db::Row& rowAt(int row) const { return rows_[size_t(row)]; }
    QString text(int row, int column) const;
    int find(const QString& code) const;

    int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return int(columns_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Column> columns_;
    std::vector<db::Row> rows_;
};

class LibraryForm : public ui::PopupForm {
    Q_OBJECT
public:
    explicit LibraryForm(std::unique_ptr<LibraryEditor> editor, QWidget* parent = nullptr);
    ~LibraryForm() override;

    LibraryEditor& editor() { return *editor_; }

    // The commands of the keys and buttons.
    void ShowRecords();
    void newEntry();                 // F5
    void editEntry();                // column 0's button
    void saveEntry();                // F2 in the entry panel
    void closeEntry();
    void pressButton(int column);    // a grid button
    void removeCurrent();
    void showFilter();               // F6
    void applyFilter();              // F2 in the filter panel
    void printPreview();             // F7
    void switchView();               // F8: other charges / service packages
    void chooseKind(int kind);       // suppliers / departments
    void moveToCode(const QString& code);

    // For tests.
    QTableView* grid() const { return grid_; }
    const LibraryModel& model() const { return model_; }
    int currentRow() const;
    QString countText() const;
    QString searchKey() const;
    bool entryOpen() const;
    bool filterOpen() const;
    QLineEdit* field(int i) const { return i >= 0 && i < int(fields_.size()) ? fields_[size_t(i)] : nullptr; }
    QRadioButton* filterOption(int i) const { return filterOptions_[size_t(i)]; }
    Filter filter() const { return filter_; }
    RatePanel* ratePanel() const { return ratePanel_; }
    AccountPanel* accountPanel() const { return accountPanel_; }

protected:
    bool previewKey(QKeyEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;  // keys on the window itself
    bool eventFilter(QObject* watched, QEvent* event) override;
    void firstActivated() override;

private:
    void buildList();
    void buildEntryPanel();
    void buildFilterPanel();
    void fillEntryFields(const QStringList& texts);
    // A save refused because the row changed or went at another workstation: the panel shows
    // the row as it is now with what the user changed kept over it (a gone row's input stays
    // as a new entry), and says why.
    void keepEntry(const QStringList& typed, const QString& refusal);
    void setListEnabled(bool on);
    void putTotals();
    void putColumns();
    bool gridKey(QKeyEvent* e);
    bool fieldKey(int i, QKeyEvent* e);
    void typeAhead(int i, QKeyEvent* e);
    void openPickList(int i);
    void stepCycle(int i, int step);
    void openRates();
    void openAccount();
    void openPackage();
    void putViewSwitch();
    // The current row read again before an action on it, in what the action writes or relies
    // on: its row as shown, or nothing after telling the user that it changed or went and
    // showing the list as it is now.
    std::optional<db::AsShown> currentAsShown(RowAction action, const QString& flag = {});
    void showStale(const QString& code);
    void setCurrentCell(int row, int column);
    // A panel ends: the list is the list again.
    void panelClosed();

    std::unique_ptr<LibraryEditor> editor_;
    LibraryModel model_;
    QTableView* grid_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* searchLab_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLabel* countCaption_ = nullptr;
    QToolButton* buttons_[3] = {};
    QPushButton* viewSwitch_ = nullptr;
    std::vector<QRadioButton*> kindOptions_;

    QFrame* entryPanel_ = nullptr;
    QLabel* entryTitle_ = nullptr;
    QLabel* entryWarning_ = nullptr;
    QLabel* entryClose_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    std::vector<QLabel*> fieldCaptions_;
    std::vector<QLineEdit*> fields_;
    QListWidget* pickList_ = nullptr;
    int pickField_ = -1;
    QStringList lastEntry_;
    bool newEntry_ = true;
    std::optional<db::Row> editedRow_;
    db::AsShown editedShown_;
    db::ReadMark listedAt_;  // the mark of the read that listed the rows shown

    QFrame* filterPanel_ = nullptr;
    QRadioButton* filterOptions_[3] = {};
    Filter filter_ = Filter::All;
    int orderColumn_ = 0;
    QString searchKey_;
    QColor panelColor_;

    RatePanel* ratePanel_ = nullptr;
    AccountPanel* accountPanel_ = nullptr;
};

// The dispatcher's entries of the library editors: icons 7, 8 to 10, 11, 15 and 16.
void RegisterLibraryScreens();

}  // namespace tarn::central::library
