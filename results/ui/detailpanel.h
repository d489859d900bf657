#pragma once
// The detail panel of the result editor: the structured result grid over the record's result
// template, with its template list, the laboratory's static/dynamic toggle, the normal-values
// line, the pick list, and the save, delete and exit buttons. It also answers the editor's
// print buttons (the laboratory's detail print stores the grid first) and fills the editor's
// preview grid when a record is displayed. The data rules are results/core/resultgrid.h and
// resultsave.h; printing goes through results/ui/resultprint.h.

#include "results/core/resultgrid.h"
#include "results/core/search.h"

#include <QFrame>
#include <array>
#include <functional>
#include <map>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;

namespace tarn::results {

class TemplateGridModel;
class HoverLooks;
class NormalValueEditor;
class ModeToggle;

class DetailPanel : public QFrame {
    Q_OBJECT
public:
    // preview: the editor's preview grid model; reload: the editor's record search (the
    // imaging print reads the record afresh).
    DetailPanel(QWidget* parent, QStandardItemModel* preview, std::function<RecordView()> reload);
    // The laboratory's second mode toggle, on the editor's preview grid; it acts only while
    // searchOpen says the search is enabled.
    void attachPreviewToggle(QTableView* previewGrid, std::function<bool()> searchOpen);
    // The panel's arrows, labels, toggles, grids and the normal-value editor join the editor's
    // hover looks.
    void watchHovers(HoverLooks* hover);
    // The arrows ClikLab(5) to ClikLab(8): pathologist, medical technologist, normal values,
    // encoding date (laboratory only).
    QLabel* arrow(int index) const { return arrows_[size_t(index - 5)]; }
    QPushButton* arrowLabel(int index) const;

    // A record was displayed: the laboratory's template is chosen and the stored values loaded.
    void recordDisplayed(const RecordView& record);
    // Button 2: the panel opens over the editor.
    void open(const RecordView& record);
    // The editor's key table while the panel is shown: F2 save, F4 delete, Esc exit, F1 the
    // normal values of the row. True when the key was taken.
    bool handleKey(int key);
    // The editor's print buttons 0..3.
    void printRequest(int button, const RecordView& record);
    // The ultrasound's chosen print format (empty: the default format), read at each print.
    void setPrintFormat(std::function<QString()> format) { printFormat_ = std::move(format); }
    // The editor shows the record as it is now (after a change refused because it changed at
    // another workstation): the record when it is still there, by its new number when it was
    // renumbered (the panel is given it by recordDisplayed first); nothing when it is gone.
    using ShowAsNow = std::function<RecordNow()>;
    void setShowAsNow(ShowAsNow showAsNow) { showAsNow_ = std::move(showAsNow); }

    int templateNo() const;
    QString templateName() const;
    int mode() const { return mode_; }
    QTableView* grid() const { return grid_; }
    QComboBox* templateList() const { return templateList_; }
    ModeToggle* modeToggle() const { return dyPan_; }
    ModeToggle* previewModeToggle() const { return previewModeToggle_; }
    QListWidget* pickList() const { return pickList_; }
    QString normalValuesLine() const;
    // The signatories' line over the grid as it reads.
    QString signatoryLine() const;
    int printTray() const { return printTray_; }
    bool countdownRunning() const;

    // The cell button of the current row (its button, Insert): toggles or the pick list.
    void cellButton();
    void save();
    void removeResult();
    void leave();
    void toggleMode();
    void pick();
    // The normal-value editor: the current row (F1) or, for a power user, every row (F10).
    void editNormalValues(bool allRows);
    NormalValueEditor* normalValueEditor() const { return nvEditor_; }

signals:
    // The panel closed; redisplay: the record is to be shown again.
    void closed(bool redisplay);
    // Print buttons 1 and 2 of the editor are to be disabled (true) or enabled again.
    void printButtonsLocked(bool locked);
    // The grid was loaded or saved: whether the record has stored values (the detail tray's
    // print buttons are offered only then).
    void storedValuesKnown(bool stored);
    // A write of the panel changed the record: the record as that write left it.
    void recordRenewed(const ShownRecord& shown);

private:
    void build();
    void layoutPanel();
    void placePreviewToggle();
    void chooseTemplate();
    void loadGrid(bool focus);
    // The grid's values are what is stored: no mark, and what is typed from now on differs from them.
    void valuesShownAreStored();
    void fillPreview();
    void setButtonsFor(bool stored);
    void closePanel(bool redisplay);
    // The client line and the signatories over the grid.
    void showRecordLines();
    // The date of result encoding asked, answer preset, and written.
    void askEncodingDate(QString answer);

    // What the user typed into the grid and the signatories the panel's save writes.
    struct Typed {
        int templateNo = -1;
        std::vector<TemplateRow> rows;  // rows whose value differs from the value loaded, as typed
        std::array<QString, 8> signatories;
        int currentNums = -1;  // the row of the current cell
    };
    Typed typedNow() const;
    // The typed values over the rows of the record as it is now, marked where they differ from
    // the stored value; the rows that could not be put back (not on the grid now).
    std::vector<TemplateRow> putBack(const Typed& typed);
    // After a change of the panel was refused: a failure of the write (the record is as shown)
    // is told and changes nothing (Failed). Changed at another workstation, the editor shows
    // the record as it is now and the panel keeps what was typed over it, marked, and says so
    // (Kept). Gone, what was typed is offered for copying and the panel closes (Gone).
    enum class Refusal { Failed, Kept, Gone };
    Refusal refused(const QString& message, const Relies& relies);
    void focusRow(int nums);
    // The record as this panel's own write left it.
    void renewed(const ShownRecord& shown);
    void commitPendingEdit();
    void showPickList(int kind, int row, const QString& text);
    void rowWritten(int nums);
    void updateEndLine();
    void startCountdown();
    void printLab(int to, const RecordView& record);
    void printImaging(int to, const RecordView& record);
    CellContext cellContext(int row) const;
    int labKindEntry(const RecordView& record);

    QStandardItemModel* preview_ = nullptr;
    std::function<RecordView()> reload_;
    ShowAsNow showAsNow_;
    std::map<int, QString> loaded_;  // the values as loaded, by row number: what differs was typed
    std::function<QString()> printFormat_;
    RecordView record_;
    std::vector<TemplateEntry> entries_;
    int mode_ = ModeStatic;
    bool redisplay_ = false;
    bool stored_ = false;
    int printTray_ = 1;
    int pickKind_ = 0;
    int countdown_ = 0;
    int writes_ = 0;  // cell values written, to tell an accepted edit from a refused one

    QLabel* sigLab_ = nullptr;
    QLabel* signatoryNames_ = nullptr;
    QComboBox* templateList_ = nullptr;
    ModeToggle* dyPan_ = nullptr;
    ModeToggle* previewModeToggle_ = nullptr;
    QTableView* previewGrid_ = nullptr;
    QTableView* grid_ = nullptr;
    TemplateGridModel* model_ = nullptr;
    QLabel* endLine_ = nullptr;
    QListWidget* pickList_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QPushButton* patButton_ = nullptr;
    QPushButton* medButton_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QLabel* helpLabel_ = nullptr;
    QTimer* countdownTimer_ = nullptr;
    NormalValueEditor* nvEditor_ = nullptr;
    QPushButton* normalButton_ = nullptr;
    std::array<QLabel*, 4> arrows_{};
};

}  // namespace tarn::results
