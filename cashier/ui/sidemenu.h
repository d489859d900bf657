#pragma once
// The main screen's side menu: the entries of the icon menu that the cashier's placement puts
// at the side instead of on the menu strip, each an icon with its key caption under it and its
// caption beside it. It shows the entries it is given and asks the frame to run one (chosen);
// which entries show is the frame's call.

#include "framework/ui/widgets.h"

#include <QIcon>
#include <array>

class QLabel;

namespace tarn::cashier {

class SideMenu : public ui::GradientPanel {
    Q_OBJECT
public:
    static constexpr int kSlots = 11;
    struct Entry {
        QIcon icon;
        QString key;      // the function key under the icon
        QString caption;  // beside it
        bool shown = false;
    };

    explicit SideMenu(QWidget* parent);

    void setEntries(const std::array<Entry, kSlots>& entries);
    bool anyShown() const;
    bool entryShown(int slot) const;  // offered here and the menu itself showing
    void setColor(const QColor& c, const QColor& fore);
    void rest(int slot);  // an icon back to its rest look
    void restAll();
    // The highlight frame around an entry (its icon, key caption and caption), as when the
    // mouse is over it; hidden again by hideFrame. Nothing for an entry not shown.
    void frameEntry(int slot);
    void hideFrame();
    bool framed(int slot) const;

signals:
    void chosen(int slot);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* frame_ = nullptr;
    int framedSlot_ = -1;
    std::array<ui::IconButton*, kSlots> icons_{};
    std::array<QLabel*, kSlots> keys_{};
    std::array<QLabel*, kSlots> captions_{};
};

}  // namespace tarn::cashier
