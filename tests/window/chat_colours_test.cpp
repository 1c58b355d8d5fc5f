// The chat view's colours: contrast arithmetic against figures worked by
// hand, and a background on which both line colours read.
#include "window/chat_colours.h"

#include <gtest/gtest.h>

namespace besedka {
namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};

TEST(ChatColoursTest, LinesAreBlackAndPureRed) {
  EXPECT_EQ(ColourOf(Speaker::kUser), kBlack);
  EXPECT_EQ(ColourOf(Speaker::kProgram), kRed);
}

TEST(ChatColoursTest, ContrastMatchesTheGuidelinesFigures) {
  const struct {
    Rgb first;
    Rgb second;
    double ratio;
  } cases[] = {
      {kBlack, kWhite, 21.0},
      {kWhite, kBlack, 21.0},
      {kRed, kRed, 1.0},
      {kRed, kWhite, 3.998},
      {kRed, kBlack, 5.252},
      // The usual light button face, and the dark one of a dark theme.
      {kRed, {240, 240, 240}, 3.509},
      {kBlack, {240, 240, 240}, 18.427},
      {kRed, {0x42, 0x42, 0x45}, 2.505},
      {kBlack, {0x42, 0x42, 0x45}, 2.097},
      // Below the 0.04045 knee a channel is linear.
      {{10, 10, 10}, kBlack, 1.061},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ContrastRatio(c.first, c.second), c.ratio, 0.001)
        << int{c.first.red} << "," << int{c.first.green} << "," << int{c.first.blue} << " on "
        << int{c.second.red} << "," << int{c.second.green} << "," << int{c.second.blue};
  }
  EXPECT_DOUBLE_EQ(RelativeLuminance(kWhite), 1.0);
  EXPECT_DOUBLE_EQ(RelativeLuminance(kBlack), 0.0);
  EXPECT_NEAR(RelativeLuminance(kRed), 0.2126, 1e-12);
}

TEST(ChatColoursTest, ButtonFaceStaysWhereBothLinesReadOnIt) {
  const struct {
    const char* theme;
    Rgb button_face;
    Rgb background;
  } cases[] = {
      {"light Qt", {0xef, 0xef, 0xef}, {0xef, 0xef, 0xef}},
      {"high contrast, white", kWhite, kWhite},
      {"classic beige grey", {212, 208, 200}, kLightButtonFace},
      {"dark", {0x42, 0x42, 0x45}, kLightButtonFace},
      {"high contrast, black", kBlack, kLightButtonFace},
      {"light grey, too dark for red", {200, 200, 200}, kLightButtonFace},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChatBackground(c.button_face), c.background) << c.theme;
  }
}

TEST(ChatColoursTest, EveryGreyGivesABackgroundOnWhichBothLinesRead) {
  for (int level = 0; level <= 255; ++level) {
    const auto code = static_cast<std::uint8_t>(level);
    const Rgb grey{code, code, code};
    const Rgb background = ChatBackground(grey);
    const bool grey_reads = ContrastRatio(kBlack, grey) >= kLeastChatContrast &&
                            ContrastRatio(kRed, grey) >= kLeastChatContrast;
    EXPECT_EQ(background == grey, grey_reads) << level;
    EXPECT_GE(ContrastRatio(kBlack, background), kLeastChatContrast) << level;
    EXPECT_GE(ContrastRatio(kRed, background), kLeastChatContrast) << level;
  }
}

}  // namespace
}  // namespace besedka
