#pragma once

class QWidget;

// Gives the keyboard back to the window a dialog, sheet or chooser came from: its
// parent's window, or the window that was active when it showed. Once the dialog is
// gone - deleted, or hidden when it is kept to be shown again - that window is active
// again on the event loop's next turn and the control it last gave the keyboard has
// it, unless another window of the program has the keyboard by then. This holds
// whatever order the window system's activation events come in: one that came while
// a popup was open, and was lost, is made good. Call once, before the dialog shows.
void returnFocusWhenClosed(QWidget& dialog);
