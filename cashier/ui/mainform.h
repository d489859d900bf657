#pragma once
// MainForm: the cashier program's main screen. It stays up for the life of the program,
// locks itself instead of closing, and opens every other screen modally. It is a frame of
// panels, each with its own files, keys and signals (LockPanel, ChatPanel, …); the work behind
// each action is in the plain functions of session.h, search.h, records.h, viewer.h, chat.h
// and infoarea.h. The frame lays the panels out, dispatches and decides what a signal does.

#include "framework/chat.h"
#include "cashier/ui/infoarea.h"
#include "cashier/ui/models.h"
#include "cashier/core/records.h"
#include "cashier/core/search.h"
#include "cashier/core/session.h"
#include "cashier/core/viewer.h"
#include "framework/startup.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace tarn::ui {
class IconButton;
class GradientPanel;
}  // namespace tarn::ui

namespace tarn::cashier {

// What the main screen's reads and saves wait for, said over it while another workstation holds
// one of their files.
inline const QString kRecordShown = QStringLiteral("the record is shown");
inline const QString kClientReadAgain = QStringLiteral("the client is read again");
inline const QString kDocumentReadAgain = QStringLiteral("the document is read again");
inline const QString kDocumentCancelled = QStringLiteral("the document is cancelled");
inline const QString kDocumentActivated = QStringLiteral("the document is activated");
inline const QString kDocumentChanged = QStringLiteral("the document is changed");
inline const QString kClientDeleted = QStringLiteral("the client is deleted");

class ClientsInAdvance;

using ui::GradientPanel;
using ui::IconButton;

class ChatView;

class ChatPanel;
class DocumentViewer;
class EnlargedPicture;
class InfoPanel;
class LockPanel;
class MenuStrip;
class RecordPanel;
class SideMenu;
class WindowButtons;
class SearchBar;

// What the main screen needs from the world outside it, given when it is made; tests pass
// their own. An empty member takes the program's own behaviour.
struct MainHooks {
    // Starts the menu program (ParentDir/tollgate) on quitting; false when it could not.
    std::function<bool(const QString& program)> startProgram;
    // The branch chooser of an inter-branch login: the chosen code, empty when cancelled.
    std::function<QString()> chooseBranch;
    // The supervisor login for a protected strip icon: true when granted.
    std::function<bool(int slot)> supervisor;
    // The tutorial viewer for a topic (-1: the topic list).
    std::function<void(int topic)> showTutorial;
    // Opens the help file; false when nothing opened.
    std::function<bool()> openHelp;
    // Prints the enlarged picture.
    std::function<void(const QPixmap&)> printPicture;
    // Ends the program (after the quit steps).
    std::function<void()> endProgram;
};

class MainForm : public QWidget {
    Q_OBJECT
public:
    explicit MainForm(MainHooks hooks = {}, QWidget* parent = nullptr);
    ~MainForm() override;

    // ---- state read by tests and the other screens ----
    bool neverLoggedIn() const { return neverLoggedIn_; }
    bool locked() const;
    bool chatOpen() const;
    bool chatHidden() const { return chatHidden_; }
    LockPanel* lockPanel() const { return lockPanel_; }
    SearchBar* searchBar() const { return searchBar_; }
    DocumentViewer* viewer() const { return viewer_; }
    int searchMode() const;
    ChatPanel* chatPanel() const { return chatPanel_; }
    MenuStrip* menuStrip() const { return menuStrip_; }
    RecordPanel* recordPanel() const { return recordPanel_; }
    SideMenu* sideMenu() const { return sideMenu_; }
    InfoPanel* infoArea() const { return infoPanel_; }
    QString titleCaption(int i) const;
    QString userCaption() const;
    QString coverText() const;

    // ---- actions (also what keys and clicks run) ----
    void logIn();                       // the login action
    void requestClose();                // the unload request
    void switchUser();
    void changeBranch();
    void dispatch(int slot);            // MenPics MouseUp
    void sideMenuChosen(int slot);      // MenPics2 MouseUp
    void optButtClick(int index);       // the record buttons (3: the search bar's add button)
    void setSearchMode(int mode);
    void openChatPanel();
    void closeChatPanel();              // ChatExit
    void pollChat();                    // the chat's poll
    void showTutorial(int topic);
    void toggleInfoArea();              // QLab
    void showHelp();
    void editPrice(int row);            // the price cell button of the viewer
    void openReferralChooser();         // HMOPanel click
    void applyReferral(int entry);      // HMOButt click with the chosen entry
    void toggleChecker();
    void refreshVault();
    void applyColor(const QColor& c);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    // building (mainform.cpp and the part files)
    void buildHeader();
    void buildRecordPanel();

    // start-up and layout
    void startUp();
    void initialScreen();
    void placeBody();  // the search bar, side menu, record panel and chat under the header
    void layoutAll();
    void assignAccess(int opts);
    void putMenuPictures();
    void putMenus();
    void activated();
    void deactivated();
    void quitSteps();
    void leaveChat();
    void relock();
    void acceptLogin(const LoginOutcome& o);
    LoginOutcome checkLogin(const std::function<LoginOutcome()>& check);
    void showLoginMessage(const LoginOutcome& o, const QString& typedUser);
    bool slotOffered(int slot) const;
    void pointOfSale();
    void cashierReports();
    void coverModal(const QString& text);
    void resetHoverStates();
    void putBackMenus();
    void showCapPanel(const QString& text, QWidget* under = nullptr);
    void toggleOption(int slot);
    void showIconMenu();
    bool handleKey(QKeyEvent* e);
    void windowButtonHovered(int button);

    // search, record panel and viewer: the frame's side (mainform_record.cpp)
    void execSearch(const QString& key);
    void scrollViewer(int key);
    void hideRecord();
    void showClient(const ClientView& client);
    // The client the panel shows, read again before an action on him: false when he is no longer
    // as shown (told when `tell`), and the panel shows him as he is now, or nothing when he is gone.
    bool clientStillShown(bool tell);
    void showDocument(const FoundRecord& f);
    void fillViewer();
    // Before an action or question on the shown document: it is read again and shown as it is
    // now. False, the user told, when it is gone or cannot be read, or when another workstation
    // changed what the action goes by (its number always, and what `relies` names): what
    // differs is said before anything is asked (mainform_viewer.cpp).
    bool documentAsItIsNow(const DocumentRelies& relies);
    enum class DocumentNow { Same, Changed, Gone, Unread };
    // The same without a word: Changed and Gone give in `told` what to say.
    DocumentNow documentNow(QString& told, const DocumentRelies& relies);
    // Record button 1: the shown receipt or invoice cancelled or made active again; the shown
    // client deleted.
    void toggleShownDocument();
    void deleteShownClient();
    // The client editor for the shown client (add false) or a new one, then the client shown.
    void editClient(bool add);
    void saleForShownClient();          // record button 4 of a client: its sale, once
    bool saleEntryInSideMenu() const;   // the point of sale is the side menu's to offer
    // The sale screen opened on the shown document's administration list (mode 1 or 2).
    void openDocumentList(int posMode);
    void enlargePicture(bool fill);
    void updateRecordHints();

    // chat (mainform_chat.cpp)
    void putMessages(bool full);

    // information area (mainform_chat.cpp)
    void putMissionVision(bool missionVision);
    void centerVision(bool show);
    bool infoShown() const;

    // ---- state ----
    MainHooks hooks_;
    QString programTitle_;
    bool neverLoggedIn_ = true;
    // The client chooser's copy made ready after a login.
    std::unique_ptr<ClientsInAdvance> clientsAhead_;
    bool started_ = false;
    bool quitting_ = false;
    LoginFlow login_;
    QColor swatch_;
    LedgerDetails details_;
    // The document the viewer shows, which its actions act on.
    std::optional<DocumentAsShown> shownDoc_;
    Totals totals_;
    FoundRecord shown_;
    bool chatHidden_ = false;
    QStringList hmoEntries_;


    // ---- controls ----
    // header
    QLabel* helpIcon_ = nullptr;
    QLabel* helpCaption_ = nullptr;
    QLabel* colorSwatch_ = nullptr;
    std::array<QLabel*, 2> title_{};
    QLabel* downBranch_ = nullptr;
    QLabel* encLab_ = nullptr;
    MenuStrip* menuStrip_ = nullptr;
    WindowButtons* windowButtons_ = nullptr;
    QLabel* covPicLab_ = nullptr;
    GradientPanel* covPics_ = nullptr;
    QLabel* activeWindowLabel_ = nullptr;
    QLabel* capPanel_ = nullptr;
    LockPanel* lockPanel_ = nullptr;
    SearchBar* searchBar_ = nullptr;
    SideMenu* sideMenu_ = nullptr;
    RecordPanel* recordPanel_ = nullptr;
    DocumentViewer* viewer_ = nullptr;  // the record panel's
    EnlargedPicture* enlarged_ = nullptr;
    ChatPanel* chatPanel_ = nullptr;
    InfoPanel* infoPanel_ = nullptr;
};

// The program: the shared start (single running copy, scratch files, server path), then the
// argument, then the main screen. Returns the process's exit code.
enum class StartRefusal { None, AnotherCopy, WrongArgument, Refused };
StartRefusal CheckStart(const QStringList& args, const startup::Begin& start);
int RunCashier(int argc, char** argv);

}  // namespace tarn::cashier
