#pragma once
// NarrativePanel (ResPanel): the information panel of the result editor. The referrer, the
// date of result encoding, the doctor, the designation, the agent and the age around one large
// text box for the narrative result (radiology) or the remarks (laboratory); pop-ups of the
// values already used, the client's history and the narrative templates; button 3 saves it
// (radiology: then prints; laboratory: then goes on to the structured grid), button 5 leaves.
// It is given the record and its search keys when it opens and tells the editor by its signals
// what the editor is to do (its search controls, its title, the grid after a laboratory save).

#include "results/core/narrative.h"
#include "results/core/search.h"

#include <QFrame>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarn::results {

class HoverLooks;
class PopPanel;

class NarrativePanel : public QFrame {
    Q_OBJECT
public:
    explicit NarrativePanel(QWidget* parent);
    // The panel's arrows, its area and its pop-up join the editor's hover looks.
    void watchHovers(HoverLooks* hover);

    // Button 1 (F6): the panel over the record on display, found by the file and sequence
    // numbers of the search boxes, at the place the editor gave it.
    void open(const RecordView& record, qint64 fileNo, qint64 seqNo);
    // Button 5 (Esc): leaves without saving.
    void leave();
    // Button 3 (F2): saves; radiology then prints, the laboratory goes on to the grid.
    void save();
    // Button 4 (F3): the history of all the client's examinations.
    void openAllHistory();
    // The pop-up of a field (0 referrer, 2 doctor, 3 designation, 4 result text).
    void openFieldPopup(int field);
    void saveTemplate();
    void importTemplate();
    // F4 after the template list: asks, then deletes the template of the list's current row.
    void deleteTemplate();
    // "TAB = F1": 20 spaces at the caret.
    void insertTab();
    void setExpanded(bool on);
    // The editor's keys while the panel is open; true when consumed.
    bool handleKey(QKeyEvent* event);

    // 0 referrer, 1 date of encoding, 2 doctor, 3 designation, 5 agent.
    QLineEdit* field(int i) const { return fields_[size_t(i)]; }
    QPlainTextEdit* resultText() const { return result_; }
    QLineEdit* ageBox() const { return age_; }
    QLabel* importLabel() const { return impLab_; }
    QPushButton* button(int i) const;  // 3 save, 4 history, 5 exit
    QPushButton* templateButton(int i) const { return plateButt_[size_t(i)]; }
    QCheckBox* expandBox() const { return expand_; }
    QComboBox* printFormats() const { return printOpt_; }
    // The ultrasound's chosen print format; empty for the default one.
    QString printFormat() const;
    PopPanel* popup() const { return pop_; }
    int popupSource() const { return popupSource_; }
    QLabel* doctorLabel() const { return labels_[2]; }
    QLabel* designationLabel() const { return labels_[3]; }

    // The radiology print after a save: the destination (0 screen, 1 printer) and, for an
    // ultrasound in the default format, the report the user chose (2 standard, 20 detailed;
    // 0 when not asked). Set by the editor's print path; unset, a save prints nothing.
    using ImagingPrint = std::function<void(int destination, int ultrasoundReport)>;
    void setImagingPrint(ImagingPrint print) { imagingPrint_ = std::move(print); }
    // The editor's search without questions after a save; gives the record as it shows it then.
    void setRedisplay(std::function<RecordView()> redisplay) { redisplay_ = std::move(redisplay); }
    // The editor shows the record as it is now (after a save refused because it changed at
    // another workstation): the record when it is still there, by its new number when it was
    // renumbered; nothing when it is gone.
    using ShowAsNow = std::function<RecordNow()>;
    void setShowAsNow(ShowAsNow showAsNow) { showAsNow_ = std::move(showAsNow); }

signals:
    // The panel covers the record (the editor's search controls rest) or is gone (focusRecord:
    // the record text takes the focus).
    void opened();
    void closed(bool focusRecord);
    // What the window title says after the editor's own title while the panel is open; empty
    // for the title alone.
    void titleNoteChanged(const QString& note);
    // A laboratory save goes on to the structured grid.
    void detailWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void closePanel(bool focusRecord);
    void placeClientLine();
    void showTitleNote();
    // The panel's fields as they read now.
    NarrativeFields fieldsNow() const;
    // After the save was refused: a failure of the write (the record is as shown) is told and
    // the panel stays as it is. Changed at another workstation, the editor shows the record as
    // it is now and the panel shows it too, with what the user changed since the panel opened
    // kept over it and marked; gone, what the user changed in each field since the panel
    // opened (and only that) is offered for copying and the panel closes. The focus goes back
    // where the user was.
    void refused(const QString& message, const NarrativeFields& typed);
    void showPopup(int source, const QString& fieldText);
    void picked(const PopRow& row);
    void popupDismissed();
    void moveFocus(QWidget* from, int step);
    void licence(bool medtech);
    void printAfterSave(bool paid);
    void keepPerson(int field, const QString& text);
    QString resultDb() const;

    RecordView record_;
    qint64 fileNo_ = 0;
    qint64 seqNo_ = 0;
    std::array<QLineEdit*, 6> fields_{};  // index 4 unused: the result text is result_
    std::array<QLabel*, 7> labels_{};
    QPlainTextEdit* result_ = nullptr;
    QLineEdit* age_ = nullptr;
    QLabel* impLab_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* clientLine_ = nullptr;
    std::array<QLabel*, 3> arrows_{};  // the pop-ups of the referrer, the doctor, the designation
    std::array<QPushButton*, 2> plateButt_{};
    QPushButton* clearB_ = nullptr;
    QPushButton* tabButton_ = nullptr;
    QCheckBox* expand_ = nullptr;
    QComboBox* printOpt_ = nullptr;
    std::array<QPushButton*, 3> buttons_{};  // save, history, exit
    int buttonsTop_ = 0;  // the top of the highest row of buttons; the result text ends above it
    PopPanel* pop_ = nullptr;
    int popupSource_ = -1;
    ImagingPrint imagingPrint_;
    std::function<RecordView()> redisplay_;
    ShowAsNow showAsNow_;
    NarrativeFields opened_;  // the fields as the panel opened: what differs was typed
    bool kept_ = false;
    qint64 keptFile_ = 0;
    qint64 keptSeq_ = 0;
    QString keptDoctor_;
    QString keptDesignation_;
};

}  // namespace tarn::results
