#pragma once
// MaintainForm: the database maintenance console (kTul). Asks the questions of each command,
// then runs it on the maintenance engine (maintenance.h) and mirrors the engine's console;
// the two log book buttons list and print the branch's log book (logbook.h).

#include "central/core/maintenance.h"
#include "framework/ui/popupform.h"

#include <QDate>
#include <array>
#include <atomic>
#include <memory>
#include <functional>

class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace tarn::ui {
class IconButton;
}

namespace tarn::central {

class ListingConsole;

// Registers the maintenance console (icon 14) in the dispatcher's table.
void RegisterMaintainScreen();

class MaintainForm : public ui::PopupForm {
    Q_OBJECT
public:
    explicit MaintainForm(QWidget* parent = nullptr);
    ~MaintainForm() override;

    // The command of icon 0..4 (F1..F5), as a click or its key runs it.
    void runCommand(int icon);
    // The title's hidden command.
    void hiddenCompact();
    void showLogBook();
    void printLogBook();

    // The console's text: the listing of the last log book view, if any, with what followed.
    QString consoleText() const;
    // Whether the console shows a log book listing (read as it is shown), and its rows.
    bool showsListing() const;
    QListView* listingView() const { return listingView_; }
    Maintainer& engine() { return engine_; }
    QString cutOffText() const { return cutOff_; }
    // Tests replace the folder picker; startDir is where it opens.
    static std::function<QString(QWidget*, const QString& title, const QString& startDir)>& FolderPicker();

protected:
    bool previewKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void cleanMenus();
    // Asks on the screen's thread, whichever thread calls.
    QString pickFolder(const QString& title, const QString& startDir);
    // Runs a command on a worker thread while the window repaints, shows the console lines as
    // they come and takes Esc; returns when the command has ended.
    void runInBackground(const std::function<void()>& command);
    void appendConsole(const QString& piece);

    Maintainer engine_;
    QPlainTextEdit* console_ = nullptr;
    // After a log book view the console is a list over its listing: its lines are read from
    // the log book as they are shown, whatever their number.
    std::unique_ptr<ListingConsole> listing_;
    QListView* listingView_ = nullptr;
    std::atomic<bool> stopListing_{false};
    bool listingRuns_ = false;
    QLabel* hoverCaption_ = nullptr;
    QLabel* serverUp_ = nullptr;
    QLabel* serverDown_ = nullptr;
    QPushButton* logButt_ = nullptr;
    QPushButton* logPrev_ = nullptr;
    std::array<ui::IconButton*, 5> icons_{};
    QString cutOff_;
    bool working_ = false;
    QPoint titlePress_;
};

}  // namespace tarn::central
