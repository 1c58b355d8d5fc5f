// Where the knowledge windows open on Qt: beside the main window, as
// windows of their own that do not stay above it.
#pragma once

class QWidget;

namespace besedka {

// Makes window (a knowledge window whose parent is the main window) a
// window of its own: in the main window's care, but not held above it.
void MakeOwnWindow(QWidget& window);

// Moves window, not yet shown, to where KnowledgeWindowFrame puts it for
// the main window (its parent) on the main window's screen.
void PlaceBesideMainWindow(QWidget& window);

}  // namespace besedka
