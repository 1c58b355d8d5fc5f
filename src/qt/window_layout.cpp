// The window's layout at a font: the designed places, scaled and grown.
#include "qt/window_layout.h"

#include <algorithm>

#include <QtMath>

namespace besedka {
namespace {

// The designed places, in pixels at the designed font.
constexpr QRect kChatFrame(0, 0, 561, 313);
constexpr QRect kChatView(3, 5, 554, 304);
constexpr QRect kInputFrame(0, 312, 561, 30);
constexpr QRect kInputLine(3, 5, 462, 21);
constexpr QRect kSayButton(469, 5, 89, 22);

// The desktop fonts that count as the usual defaults go up to this size.
constexpr double kLargestUsualDesktopPoints = 11.0;

QRect Scaled(const QRect& rect, double scale) {
  return QRect(qRound(rect.x() * scale), qRound(rect.y() * scale), qRound(rect.width() * scale),
               qRound(rect.height() * scale));
}

}  // namespace

QSize WindowLayout::ControlsExtent() const {
  const QRect controls = chat_view.translated(chat_frame.topLeft())
                             .united(input_line.translated(input_frame.topLeft()))
                             .united(say_button.translated(input_frame.topLeft()));
  return QSize(controls.right() + 1, controls.bottom() + 1);
}

double FontScale(double desktop_points) {
  return std::max(1.0, desktop_points / kLargestUsualDesktopPoints);
}

WindowLayout LayOutWindow(double scale, int least_input_height, QSize least_button) {
  WindowLayout layout{Scaled(kChatFrame, scale), Scaled(kChatView, scale),
                      Scaled(kInputFrame, scale), Scaled(kInputLine, scale),
                      Scaled(kSayButton, scale)};
  // What the controls lack, added to them and to the frames around them;
  // the input line keeps its width and the button takes what it needs.
  const int wider = std::max(0, least_button.width() - layout.say_button.width());
  const int taller = std::max({0, least_input_height - layout.input_line.height(),
                               least_button.height() - layout.say_button.height()});
  for (QRect* rect : {&layout.chat_frame, &layout.chat_view, &layout.input_frame,
                      &layout.say_button}) {
    rect->setWidth(rect->width() + wider);
  }
  for (QRect* rect : {&layout.input_frame, &layout.input_line, &layout.say_button}) {
    rect->setHeight(rect->height() + taller);
  }
  return layout;
}

}  // namespace besedka
