// The window's layout: the designed places at the designed font, in
// proportion at a larger one, and grown where a control's text needs room.
#include "window/window_layout.h"

#include <gtest/gtest.h>

namespace besedka {
namespace {

TEST(WindowLayoutTest, DesignedPlacesAtScaleOne) {
  const WindowLayout layout = LayOutWindow(1.0);
  EXPECT_EQ(layout.chat_frame, (Box{0, 0, 561, 313}));
  EXPECT_EQ(layout.chat_view, (Box{3, 5, 554, 304}));
  EXPECT_EQ(layout.input_frame, (Box{0, 312, 561, 30}));
  EXPECT_EQ(layout.input_line, (Box{3, 317, 462, 21}));
  EXPECT_EQ(layout.say_button, (Box{469, 317, 89, 22}));
  EXPECT_EQ(InFrame(layout.say_button, layout.input_frame), (Box{469, 5, 89, 22}));
  EXPECT_EQ(layout.ControlsWidth(), 558);
  EXPECT_EQ(layout.ControlsHeight(), 339);
  // Below 1 the designed places stand.
  EXPECT_EQ(LayOutWindow(0.5).chat_view, layout.chat_view);
}

TEST(WindowLayoutTest, LargerFontsScaleInProportion) {
  const struct {
    double points;
    double scale;
  } cases[] = {{8, 1.0}, {9, 1.0}, {11, 1.0}, {16.5, 1.5}, {22, 2.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(FontScale(c.points), c.scale) << c.points;
  const WindowLayout twice = LayOutWindow(2.0);
  EXPECT_EQ(twice.input_line, (Box{6, 634, 924, 42}));
  EXPECT_EQ(twice.say_button, (Box{938, 634, 178, 44}));
  // 1.5 times 3 is 4.5, rounded away from zero.
  EXPECT_EQ(LayOutWindow(1.5).chat_view, (Box{5, 8, 831, 456}));
}

TEST(WindowLayoutTest, ControlsGrowForTheirText) {
  const WindowLayout layout = LayOutWindow(1.0, 25, 100, 24);
  // The button 11 wider, the input row 4 taller; the frames grow with them.
  EXPECT_EQ(layout.say_button, (Box{469, 317, 100, 26}));
  EXPECT_EQ(layout.input_line, (Box{3, 317, 462, 25}));
  EXPECT_EQ(layout.input_frame, (Box{0, 312, 572, 34}));
  EXPECT_EQ(layout.chat_frame, (Box{0, 0, 572, 313}));
  EXPECT_EQ(layout.chat_view, (Box{3, 5, 565, 304}));
}

TEST(WindowLayoutTest, StatusPanelsTakeTheirTextsWidth) {
  EXPECT_EQ(StatusPanelWidth(kLoadingPanelLeastWidth, 1.0, 100, 8), 150);
  EXPECT_EQ(StatusPanelWidth(kLoadingPanelLeastWidth, 1.0, 175, 8), 183);
  EXPECT_EQ(StatusPanelWidth(kCountPanelLeastWidth, 2.0, 60, 8), 100);
}

}  // namespace
}  // namespace besedka
