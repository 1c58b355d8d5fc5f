// Where the window opens and how it grows: the designed size at its scale,
// what it holds, the screen's available area, and the farewell's say.
#include "window/window_placement.h"

#include <gtest/gtest.h>

namespace besedka {
namespace {

TEST(WindowPlacementTest, FirstFrameIsTheDesignedSizeCentredWithinTheAvailableArea) {
  const struct {
    const char* what;
    double scale;
    Size held;
    Box available;
    Box frame;
  } kCases[] = {
      {"designed, centred", 1.0, {500, 300}, {0, 0, 1280, 1024}, {355, 308, 569, 407}},
      {"below scale 1 the design stands", 0.5, {0, 0}, {0, 0, 1280, 1024}, {355, 308, 569, 407}},
      {"in proportion at twice the scale", 2.0, {0, 0}, {0, 0, 1920, 1080}, {391, 133, 1138, 814}},
      {"larger where it must hold more", 1.0, {700, 420}, {0, 0, 1280, 1024}, {290, 302, 700, 420}},
      {"centred in an area that starts below a panel", 1.0, {0, 0}, {100, 40, 800, 600},
       {215, 136, 569, 407}},
      // A 1024 x 768 screen at twice the scale has 512 x 384 for the window:
      // the whole of it, the title bar at its top.
      {"never larger than the screen", 1.0, {0, 0}, {0, 0, 512, 384}, {0, 0, 512, 384}},
      {"nor than what it holds, when the screen is smaller still", 1.0, {700, 420},
       {0, 30, 640, 450}, {0, 45, 640, 420}},
      {"one that only just fits touches the area's edges", 1.0, {0, 0}, {10, 20, 569, 407},
       {10, 20, 569, 407}},
  };
  for (const auto& c : kCases) {
    WindowPlacement placement;
    EXPECT_EQ(placement.FirstFrame(c.scale, c.held, c.available), c.frame) << c.what;
  }
}

TEST(WindowPlacementTest, GrowsToHoldButNeverShrinksNorPassesTheScreen) {
  const Box screen{0, 0, 1024, 768};
  WindowPlacement placement;
  // Before it is shown, the first frame sees to the size.
  EXPECT_EQ(placement.GrownSize({569, 407}, {600, 450}, screen), std::nullopt);
  placement.FirstFrame(1.0, {0, 0}, screen);
  const struct {
    const char* what;
    Size current;
    Size held;
    std::optional<Size> grown;
  } kCases[] = {
      {"holds it already", {569, 407}, {500, 400}, std::nullopt},
      {"wider", {569, 407}, {600, 400}, Size{600, 407}},
      {"taller, never narrower", {800, 407}, {600, 450}, Size{800, 450}},
      {"up to the screen only", {569, 407}, {1200, 900}, Size{1024, 768}},
      {"a window larger than the screen keeps its size", {1100, 800}, {1200, 900}, std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(placement.GrownSize(c.current, c.held, screen), c.grown) << c.what;
  }
  // Once the farewell moves the window, nothing else resizes it.
  placement.FarewellMoves();
  EXPECT_TRUE(placement.MovedByFarewell());
  EXPECT_EQ(placement.GrownSize({300, 200}, {600, 450}, screen), std::nullopt);
}

}  // namespace
}  // namespace besedka
