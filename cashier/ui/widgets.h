#pragma once
// The cashier main screen's small pieces: its panels' buttons (the icon tiles, gradient
// panels and clickable labels are the shared ones of framework/ui/widgets.h, the chat's
// messages the shared chat view of framework/ui/chatview.h).

#include "framework/ui/widgets.h"

#include <QString>

class QToolButton;
class QWidget;

namespace tarn::cashier {

// The screen pieces every main screen shares.
using ui::ClickLabel;
using ui::GradientPanel;
using ui::IconButton;

// A small button of the main screen's panels: a theme icon, a hint, a pointing hand, no focus.
QToolButton* PanelButton(QWidget* parent, const char* name, int index, const QString& icon, const QString& tip);

// A value that may not fit its room (a long client name): drawn cut with an ellipsis and
// shown whole in its tooltip; text() is always the whole value.
class ElidedLabel : public ui::PlainLabel {
public:
    using ui::PlainLabel::PlainLabel;
    bool elided() const;  // the value is wider than the room it has

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
};

}  // namespace tarn::cashier
