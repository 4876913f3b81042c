// The controls of the main window in Qt, built from the rows of the window
// definition.
#ifndef UI_QT_CONTROLS_H_
#define UI_QT_CONTROLS_H_

#include "ui/window_definition.h"

class QWidget;

namespace ui {

// Creates the control of `row` on `parent`: a drop-down list with the
// definition's mode items and none selected, a plain-text label that draws
// its focus, a push button that is never a default button, or a read-only
// edit box; named, placed, coloured and enabled as the row says.
QWidget* CreateControl(const ControlDefinition& row, const WindowDefinition& definition,
                       QWidget* parent);

// Sizes the help label's font down until every help page fits the label
// whole, wrapped as the label wraps it; never below 9 pixels.
void FitHelpLabelFont(QWidget* label);

}  // namespace ui

#endif  // UI_QT_CONTROLS_H_
