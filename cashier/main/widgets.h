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

}  // namespace tarn::cashier
