#pragma once
// MainForm: the result program's full-screen main window. A title strip with the logo, the
// title lines, three menu icons (the editor, form animation, glassy form) and the window
// buttons; the information area (mission and vision, the administrator's message, or the
// wallpaper) with the event countdown; and, while locked, the login panel. A login that
// grants the editor goes straight into it; closing the editor comes back here.

#include "framework/infoarea.h"

#include <QWidget>
#include <array>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace tarn::ui {
class ClickLabel;
class IconStrip;
class TitleButtons;
class Wallpaper;
}  // namespace tarn::ui
class QLineEdit;

namespace tarn::results {

struct MainHooks {
    // Starts the menu program on quitting; false when it could not.
    std::function<bool(const QString& program)> startProgram;
    // Ends the program after the quit steps.
    std::function<void()> endProgram;
    // Shows the kind chooser (radiology); ResultKind holds the answer.
    std::function<void()> chooseKind;
    // Shows the editor for ResultKind; returns when it has closed.
    std::function<void()> openEditor;
    // Shows the icon pop-up menu; MenuChoice holds the answer.
    std::function<void()> showMenu;
    // Opens the help file.
    std::function<bool()> openHelp;
    // Opens the online tutorial at a topic (-1: its list); the editor's chat asks for it.
    std::function<void(int topic)> showTutorial;
};
MainHooks& Hooks();

// The information area's built-in mission and vision of this program.
InfoTexts PutMissionVision(bool missionVision);

class MainForm : public QWidget {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);

    bool locked() const;
    // The login panel's action (F5, Enter in the password box, the login picture).
    void login();
    // The menu dispatch of the three live places.
    void MenPicsMouseUp(int place);
    // Quit or lock, as closing the window asks; true when the program ends.
    bool requestQuit();
    void PutMessagesVIS();
    void CenterVision(bool show);

    QLineEdit* userBox() const { return userBox_; }
    QLineEdit* passwordBox() const { return passwordBox_; }
    QString titleLine() const;
    QString userLine() const;
    bool infoShown() const;
    const InfoTexts& infoTexts() const { return info_; }
    QString menuCaption(int place) const;
    // The title strip: the icon strip with its arrows, the window buttons, the caption under
    // the strip (empty while hidden) and the window's colour.
    ui::IconStrip* iconStrip() const { return strip_; }
    ui::TitleButtons* titleButtons() const { return xPanel_; }
    QString caption() const;
    QColor colour() const { return colour_; }
    // The swatch's colour chooser (ignored while locked).
    void chooseColour();
    // Every hover look back to rest: window buttons, icons, arrows, the caption hidden, the
    // login picture without its frame.
    void ResetHoverStates();
    // The login picture and the "F5 = Login to System" label, and whether the mouse over them
    // has framed the picture.
    QWidget* loginPicture() const;
    QWidget* loginCaption() const;
    bool loginHighlighted() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitialScreen();
    void layoutInfo();
    void placeCaption();
    void placeWallpaper();
    void lock();
    void unlockShown();
    void showMenu();
    void quitToMenu();
    void applyColour(const QColor& c);
    void showCaption(const QString& text);
    void titleButtonClicked(int button);
    void toggleVision();

    QColor colour_;
    InfoTexts info_;
    bool firstActivate_ = true;
    int separator_ = 0;  // the line between the titles and the icon strip
    bool ending_ = false;
    ui::ClickLabel* logo_ = nullptr;
    ui::ClickLabel* helpLab_ = nullptr;
    QLabel* systemTitle_ = nullptr;
    QLabel* makerLine_ = nullptr;
    ui::ClickLabel* swatch_ = nullptr;
    QLabel* capPanel_ = nullptr;
    ui::IconStrip* strip_ = nullptr;
    ui::TitleButtons* xPanel_ = nullptr;
    std::array<QLabel*, 4> visLab_{};
    ui::Wallpaper* wallpaper_ = nullptr;
    QLabel* countdown_ = nullptr;
    QLabel* eventPic_ = nullptr;
    QLabel* encLab_ = nullptr;
    QFrame* secuPanel_ = nullptr;
    QLineEdit* userBox_ = nullptr;
    QLineEdit* passwordBox_ = nullptr;
    QPushButton* logPic_ = nullptr;
    QPushButton* loginCaption_ = nullptr;
    QWidget* loginFrame_ = nullptr;
};

}  // namespace tarn::results
