#pragma once
// The main screen's record panel: the found client (captions and values, the picture) or the
// found receipt / invoice (the DocumentViewer it holds), the record buttons over it (0 edit or
// administration list, 1 delete / cancel / activate, 2 close, 4 the client's sale or the reprint; button 3, the add
// button, lives in the search bar) and the rate toggle of invoices. It shows what it is given
// and asks the frame for everything a button means (buttonClicked, closeRequested,
// checkerClicked, pictureClicked). Its keys (Delete, Shift+F3/F4/F5, Esc) act wherever the
// focus is on the screen, so the frame hands them on through recordKey().
// EnlargedPicture is the client's picture enlarged over the whole screen.

#include "cashier/core/records.h"
#include "framework/ui/widgets.h"

#include <QPixmap>
#include <QWidget>
#include <array>

class QKeyEvent;
class QLabel;
class QToolButton;

namespace tarn::cashier {

class DocumentViewer;

class RecordPanel : public ui::GradientPanel {
    Q_OBJECT
public:
    static constexpr int kButtons = 5;  // indexes as the record buttons; 3 is the search bar's

    explicit RecordPanel(QWidget* parent);

    DocumentViewer* viewer() const { return viewer_; }

    // A client: its fields and picture, buttons 0, 1, 2 and 4.
    void showClient(const ClientView& client);
    // A document: the viewer, buttons 0, 1, 2 and 4, the rate toggle with invoices.
    void showDocument(bool receipt);
    // The panel, its buttons and the viewer's chooser gone.
    void close();
    void relayout();
    void setColor(const QColor& c);

    const ClientView& client() const { return client_; }
    const QPixmap& picture() const { return picture_; }  // the client's own picture, null without one
    bool isOpen() const { return !isHidden(); }
    bool documentShown() const;
    QString shownField(int i) const;  // the value shown in client field i

    bool buttonShown(int i) const;
    bool buttonUsable(int i) const;  // shown and enabled
    void setButtonEnabled(int i, bool enabled);
    void setButtonHint(int i, const QString& hint);
    void setRemoveUndoes(bool undo);  // button 1 activates instead of cancels
    void press(int i);                // as a click on button i

    void setCheckerGlyph(const QString& glyph);
    QString checkerGlyph() const;

    // Delete, Shift+F3/F4/F5 and Esc: true when the key was the record's.
    bool recordKey(QKeyEvent* e);

signals:
    void buttonClicked(int index);
    void closeRequested();  // Esc with the record open
    void checkerClicked();
    void pictureClicked(bool fill);  // left: keep the aspect ratio; right: fill 80% of the screen
    void hintRequested(const QString& text);  // over a record button
    void buttonHovered(int index);
    void hintEnded();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QToolButton*, kButtons> buttons_{};
    QLabel* checker_ = nullptr;
    QWidget* clientArea_ = nullptr;
    std::array<QLabel*, 19> fieldTitles_{};
    std::array<QLabel*, 19> fieldValues_{};
    QLabel* pictureLabel_ = nullptr;
    DocumentViewer* viewer_ = nullptr;
    ClientView client_;
    QPixmap picture_;
};

class EnlargedPicture : public QWidget {
    Q_OBJECT
public:
    explicit EnlargedPicture(QWidget* frame);
    // Over the frame: fill = 80% of its width below top; else the picture at its size (more
    // room round a small one), shrunk to the frame keeping its aspect ratio when too big.
    void showPicture(const QPixmap& pm, bool fill, int top);

signals:
    void printRequested(const QPixmap& shown);

private:
    QLabel* picture_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    QToolButton* printButton_ = nullptr;
};

}  // namespace tarn::cashier
