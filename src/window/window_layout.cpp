// The window's layout at a scale: the designed places, scaled and grown.
#include "window/window_layout.h"

#include <algorithm>
#include <cmath>

namespace besedka {
namespace {

// The designed places, in pixels at the designed font: the frames in the
// client area, the controls in their frames.
constexpr Box kChatFrame{0, 0, 561, 313};
constexpr Box kChatView{3, 5, 554, 304};
constexpr Box kInputFrame{0, 312, 561, 30};
constexpr Box kInputLine{3, 5, 462, 21};
constexpr Box kSayButton{469, 5, 89, 22};

// The desktop fonts that count as the usual defaults go up to this size.
constexpr double kLargestUsualDesktopPoints = 11.0;

constexpr double kDesignedDpi = 96.0;

int Scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

Box Scaled(const Box& box, double scale) {
  return Box{Scaled(box.left, scale), Scaled(box.top, scale), Scaled(box.width, scale),
             Scaled(box.height, scale)};
}

// A control's box in the client area, from its box in its frame.
Box InClient(const Box& control, const Box& frame) {
  return Box{frame.left + control.left, frame.top + control.top, control.width, control.height};
}

}  // namespace

double FontScale(double desktop_points) {
  return std::max(1.0, desktop_points / kLargestUsualDesktopPoints);
}

double WindowScale(unsigned dpi, double desktop_points) {
  const double monitor = dpi == 0 ? 1.0 : dpi / kDesignedDpi;
  return monitor * FontScale(desktop_points);
}

int WindowLayout::ControlsWidth() const {
  return std::max({chat_view.Right(), input_line.Right(), say_button.Right()});
}

int WindowLayout::ControlsHeight() const {
  return std::max({chat_view.Bottom(), input_line.Bottom(), say_button.Bottom()});
}

WindowLayout LayOutWindow(double scale, int least_input_height, int least_button_width,
                          int least_button_height) {
  scale = std::max(1.0, scale);
  WindowLayout layout;
  layout.chat_frame = Scaled(kChatFrame, scale);
  layout.input_frame = Scaled(kInputFrame, scale);
  layout.chat_view = InClient(Scaled(kChatView, scale), layout.chat_frame);
  layout.input_line = InClient(Scaled(kInputLine, scale), layout.input_frame);
  layout.say_button = InClient(Scaled(kSayButton, scale), layout.input_frame);
  // What the controls lack, added to them and to the frames around them;
  // the input line keeps its width and the button takes what it needs.
  const int wider = std::max(0, least_button_width - layout.say_button.width);
  const int taller = std::max({0, least_input_height - layout.input_line.height,
                               least_button_height - layout.say_button.height});
  for (Box* box : {&layout.chat_frame, &layout.chat_view, &layout.input_frame,
                   &layout.say_button}) {
    box->width += wider;
  }
  for (Box* box : {&layout.input_frame, &layout.input_line, &layout.say_button}) {
    box->height += taller;
  }
  return layout;
}

Box InFrame(const Box& control, const Box& frame) {
  return Box{control.left - frame.left, control.top - frame.top, control.width, control.height};
}

int StatusPanelWidth(int least_width, double scale, int text_width, int padding) {
  return std::max(Scaled(least_width, std::max(1.0, scale)), text_width + padding);
}

}  // namespace besedka
