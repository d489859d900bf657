#pragma once
// ResultForm: the result editor around one examination record. Its search strip finds the
// record by year and sequence on the copy of the branch data in use (the OFFLINE copy
// DataServ/BRANCH or the LOCAL copy DataServOff/BRANCH), the found-record text shows it, the
// trays offer what can be done with it and the chat panel shows the staff chat. Over the
// record it opens its panels, each a widget of its own that keeps its controls: the sequence
// and client lists of the search strip, the information panel (narrative result) and the
// detail panel (structured grid, which also prints). The frame hands each the keys it needs
// and does what their signals ask (resultform_panels.cpp builds and hooks them).

#include "framework/ui/popupform.h"
#include "results/core/search.h"

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tarn::results {

class ChatPanel;
class ClientListPanel;
class DetailPanel;
class HoverLooks;
class NarrativePanel;
class SeqPanel;
class ServerPicture;

class ResultForm : public ui::PopupForm {
    Q_OBJECT
public:
    explicit ResultForm(QWidget* parent = nullptr);

    // False when no copy of the branch data answered at load: the notice was shown and the
    // window is not to be shown at all.
    bool loaded() const { return loaded_; }

    // The search (button 0); display: the re-display after stored data changed (no key check,
    // no question for the other server).
    void search(bool display = false);
    void refresh();
    // After a change refused because the record shown changed at another workstation: the
    // record as it is now (renumbered, by its new sequence number), or the no-record state when
    // it is gone; a panel still open over it keeps the search at rest. The record shown and the
    // state in which the read found the record that was shown.
    RecordNow recordAsNow();
    // For the tests: runs as the record shown is about to be read again after a refusal, where
    // another workstation's write may land.
    void setBeforeRecordAsNow(std::function<void()> hook) { beforeRecordAsNow_ = std::move(hook); }
    // The copy in use after a change of the server box (by the user or by the search).
    void switchServer(bool wantLocal);
    void chooseYear(int year);

    QLineEdit* fileBox() const { return fileBox_; }
    QLineEdit* seqBox() const { return seqBox_; }
    QCheckBox* serverBox() const { return insertCheck_; }
    QCheckBox* manualAgeBox() const { return dateChecks_; }
    QComboBox* yearList() const { return yearCombo_; }
    QPushButton* actionButton(int i) const { return i == 1 ? infoButton_ : detailButton_; }
    QPushButton* printButton(int i) const { return printButtons_[size_t(i)]; }
    QString trayLabel(int i) const;
    QLabel* trayLabelWidget(int i) const { return upLabs_[size_t(i)]; }
    // The button a tray label stands for (UpLab 0 button 1, 2 button 2, the others the print
    // buttons of the tray layout).
    QPushButton* trayButton(int label) const;
    QString recordText() const;
    QString serverCaption() const;
    ChatPanel* chatPanel() const { return chat_; }
    ServerPicture* serverPicture() const { return lanPic_; }
    QFrame* optionStrip() const { return options_; }
    const RecordView& record() const { return record_; }
    bool recordShown() const { return recordShown_; }
    int layoutMode() const { return layoutMode_; }
    QString refreshCaption() const;

    QPushButton* searchButton() const { return searchButton_; }
    // The search button's caption as it reads, whatever lines the button breaks it into.
    QString searchCaption() const { return searchCaption_; }
    QPlainTextEdit* recordTextBox() const { return resText_; }
    QPushButton* refreshButton() const { return refButt_; }
    // The preview grid beside the record text: the stored values of the record shown.
    QTableView* previewGrid() const { return preview_; }
    // The panels over the record.
    SeqPanel* seqPanel() const { return seqPanel_; }
    ClientListPanel* clientListPanel() const { return clientList_; }
    NarrativePanel* narrativePanel() const { return narrative_; }
    DetailPanel* detailPanel() const { return detail_; }
    // The search strip, option strip, trays and preview while a panel edits the record.
    void setSearchControlsEnabled(bool on);
    void setEditPanelOpen(bool open);
    bool editPanelOpen() const { return editPanelOpen_; }
    // The area below the search strip that the panels cover.
    QRect panelArea() const;
    // The hover looks of the editor and its panels; CleanMenus puts them all back to rest.
    HoverLooks* hoverLooks() const { return hover_; }
    void CleanMenus();
    // The arrow beside the file box (0) or the sequence box (1).
    QLabel* searchArrow(int i) const { return searchArrows_[size_t(i)]; }

signals:
    // The tray buttons: the panels and printing.
    void informationPanelRequested(const RecordView& record);
    void detailPanelRequested(const RecordView& record);
    void printRequested(int button, const RecordView& record);
    // A record was found and shown (the detail panel loads its template).
    void recordDisplayed(const RecordView& record);
    // The arrow beside a search box: the client list (file box) or the sequence lists.
    void listRequested(bool fileBox);

protected:
    bool previewKey(QKeyEvent* event) override;
    void firstActivated() override;
    void finalClose() override;
    void formColorChanged(const QColor& c) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void AdjustConz();
    void useServer(int server);
    void showNoRecord();
    void showRecord(const RecordView& record);
    // The print buttons of both trays are offered only while a record is shown.
    void hideRecordPrints();
    void boxChanged();
    void paintOptionStrip();
    void placeTrays(int infoTrayWidth, int detailTrayWidth);
    // The search strip from the left edge to the option strip at right; returns its height.
    int placeSearchStrip(int top, int right);
    // The option strip at the detail tray's left and width; returns its height.
    int placeOptionStrip(int left, int top, int width);
    void setSearchCaption(const QString& caption);
    void searchBoxFocus(QLineEdit* box, bool in);
    void focusBox(QLineEdit* box);
    void watchHovers();
    bool searchOnce(bool display);
    // What a search shows the record with; display: the re-display after stored data changed.
    SearchContext searchContext(bool display) const;
    // The panels over the record and what their signals do (resultform_panels.cpp).
    void buildPanels();
    void buildDetailPanel();
    // The sequence lists (fileBox false) or the client list, while the search is open.
    void openList(bool fileBox);
    // The keys of the open panels, tried before the editor's own key table; true when consumed.
    bool panelKey(QKeyEvent* event);
    // A search box's double-click and Insert open its list; a search box, the record text and
    // the option strip taking the focus hide the sequence lists. True when consumed.
    bool listEvent(QObject* watched, QEvent* event);
    // A client picked in the client list: its file number and its latest sequence, searched.
    void clientPicked(const QString& fileText);
    // Print buttons 1 and 2 rest while the detail panel clears its memory.
    void lockDetailPrints(bool locked);
    // Print buttons 1 and 2 and their captions are offered for a record with stored values only.
    void offerDetailPrints(bool stored);

    bool loaded_ = false;
    int layoutMode_ = 1;
    QString serverWord_;
    QString updateLog_;
    QDate loadWorkDate_;
    bool firstActivation_ = true;
    bool searchFirstPass_ = false;
    int switchOrigin_ = 0;
    bool serverUsable_ = false;
    bool recordShown_ = false;
    bool filling_ = false;
    RecordView record_;
    bool editPanelOpen_ = false;
    QString titleBeforeNote_;
    std::function<void()> beforeRecordAsNow_;

    QFrame* strip_ = nullptr;
    QLabel* fileLab_ = nullptr;
    QLabel* seqLab_ = nullptr;
    QLineEdit* fileBox_ = nullptr;
    QLineEdit* seqBox_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QString searchCaption_;
    QLabel* serverLabel_ = nullptr;
    QFrame* options_ = nullptr;
    QLabel* yearLab_ = nullptr;
    QComboBox* yearCombo_ = nullptr;
    QCheckBox* insertCheck_ = nullptr;
    QCheckBox* dateChecks_ = nullptr;
    QCheckBox* picturesCheck_ = nullptr;
    QPushButton* refButt_ = nullptr;
    QFrame* infoTray_ = nullptr;
    QFrame* detailTray_ = nullptr;
    QPushButton* infoButton_ = nullptr;
    QPushButton* detailButton_ = nullptr;
    std::array<QPushButton*, 5> printButtons_{};
    std::array<QLabel*, 7> upLabs_{};
    std::array<QLabel*, 2> searchArrows_{};
    HoverLooks* hover_ = nullptr;
    QPlainTextEdit* resText_ = nullptr;
    ServerPicture* lanPic_ = nullptr;
    QTableView* preview_ = nullptr;
    QLabel* cover_ = nullptr;
    ChatPanel* chat_ = nullptr;
    SeqPanel* seqPanel_ = nullptr;
    ClientListPanel* clientList_ = nullptr;
    NarrativePanel* narrative_ = nullptr;
    DetailPanel* detail_ = nullptr;
};

}  // namespace tarn::results
