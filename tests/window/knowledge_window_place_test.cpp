// Where a knowledge window opens: beside the main window where the screen
// has room, else over the chat but clear of the input line.
#include "window/knowledge_window_place.h"

#include <gtest/gtest.h>

namespace besedka {
namespace {

bool Overlap(const Box& a, const Box& b) {
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

TEST(KnowledgeWindowPlaceTest, BesideTheMainWindowWhereTheWorkAreaHasRoomElseClearOfItsInputLine) {
  const Size window{660, 476};
  const struct {
    const char* what;
    Box main_frame;
    Box input_strip;
    Size size;
    Box work_area;
    Box frame;
  } kCases[] = {
      {"right of it, the top edges level", {675, 336, 569, 407}, {679, 694, 561, 30}, window,
       {0, 0, 1920, 1080}, {1244, 336, 660, 476}},
      {"left of it where the right has no room", {1300, 336, 569, 407}, {1304, 694, 561, 30},
       window, {0, 0, 1920, 1080}, {640, 336, 660, 476}},
      {"beside it, moved up into the work area", {675, 700, 569, 380}, {679, 1030, 561, 30},
       window, {0, 0, 1920, 1080}, {1244, 604, 660, 476}},
      {"below a main window as wide as the screen", {0, 0, 1280, 300}, {4, 250, 1270, 30},
       window, {0, 0, 1280, 1024}, {0, 300, 660, 476}},
      {"above one that stands at the bottom", {0, 700, 1280, 324}, {4, 960, 1270, 30}, window,
       {0, 0, 1280, 1024}, {0, 224, 660, 476}},
      {"within a work area that panels and docks cut", {700, 27, 569, 407}, {704, 385, 561, 30},
       window, {64, 27, 1856, 1053}, {700, 434, 660, 476}},
      {"no room beside: offset over the chat, ending above the input line",
       {227, 180, 569, 407}, {231, 538, 561, 30}, window, {0, 0, 1024, 768},
       {259, 62, 660, 476}},
      {"no room beside, more below the input line than above it: below it, shorter",
       {227, 0, 569, 407}, {231, 358, 561, 30}, window, {0, 0, 1024, 768},
       {259, 388, 660, 380}},
      {"over a maximised main window, offset from its corner", {0, 0, 800, 600},
       {4, 520, 792, 30}, window, {0, 0, 800, 600}, {32, 32, 660, 476}},
      {"a screen smaller than the window: as wide as the screen, above the input line",
       {0, 0, 640, 480}, {4, 400, 632, 30}, window, {0, 0, 640, 480}, {0, 0, 640, 400}},
  };
  for (const auto& c : kCases) {
    const Box frame = KnowledgeWindowFrame(c.main_frame, c.input_strip, c.size, c.work_area);
    EXPECT_EQ(frame, c.frame) << c.what;
    EXPECT_FALSE(Overlap(frame, c.input_strip)) << c.what;
    EXPECT_TRUE(frame.left >= c.work_area.left && frame.top >= c.work_area.top &&
                frame.Right() <= c.work_area.Right() && frame.Bottom() <= c.work_area.Bottom())
        << c.what;
  }
}

}  // namespace
}  // namespace besedka
