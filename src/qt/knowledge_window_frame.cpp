// The knowledge windows' first place and their standing among the windows.
#include "qt/knowledge_window_frame.h"

#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "window/knowledge_window_place.h"

namespace besedka {
namespace {

Box BoxOf(const QRect& rect) { return Box{rect.x(), rect.y(), rect.width(), rect.height()}; }

QRect GlobalRect(const QWidget& widget) {
  return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

}  // namespace

void MakeOwnWindow(QWidget& window) {
  // A window, not a dialog: the desktop lists it as one of the program's
  // windows and keeps it above nothing.
  window.setWindowFlags((window.windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
  // A window with a transient parent stays above it on most desktops: the
  // person could not bring the chat forward.
  window.winId();
  if (QWindow* handle = window.windowHandle()) handle->setTransientParent(nullptr);
}

void PlaceBesideMainWindow(QWidget& window) {
  QWidget* main_window = window.parentWidget();
  if (main_window == nullptr || !main_window->isVisible()) return;
  QRect input_strip;
  for (const char* name : {"InputLine", "SayButton"}) {
    if (const auto* control = main_window->findChild<QWidget*>(QString::fromLatin1(name))) {
      input_strip |= GlobalRect(*control);
    }
  }
  const QRect main_frame = main_window->frameGeometry();
  // The window's own frame is known only once it is shown: the main
  // window's stands for it.
  const QSize borders = main_frame.size() - main_window->size();
  const QSize outer = window.size() + borders;
  const QScreen* screen = main_window->screen();
  if (screen == nullptr) return;
  const Box frame = KnowledgeWindowFrame(BoxOf(main_frame), BoxOf(input_strip),
                                         Size{outer.width(), outer.height()},
                                         BoxOf(screen->availableGeometry()));
  window.move(frame.left, frame.top);
  if (frame.width < outer.width() || frame.height < outer.height()) {
    window.resize(frame.width - borders.width(), frame.height - borders.height());
  }
}

}  // namespace besedka
