/*
 * Drives the caption marquee through whole passes over a list of 24 characters that
 * LoadCaptionCharacters fills. Each AdvanceCaption call moves the shared position on by one and
 * returns the new caption. StillCaption gives the starting text back after a full pass, and
 * nullopt when there is nothing to change. An empty character list makes a tick do nothing.
 */
#include "ui/caption_marquee.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ui {
namespace {

// Each tick lowers the character at the old position and raises the one at the new position, so
// capitals of the starting text stay until the marquee passes them. Raising a space changes
// nothing: ticks 7 and 8 show the same caption, since the second raises an "F" that is already
// capital. The position is the tick mod 24, so tick 24 gives 0 and raises the first letter again.
TEST(CaptionMarqueeTest, TicksRunTheRaisedLetterThroughTheCaption) {
  struct Tick {
    int tick;
    const char* caption;
    int position_after;
  };
  // The caption after each tick of the first pass and some of the second,
  // letter case included, from the window's definition of the marquee.
  const Tick ticks[] = {
      {1, "tAbulon Forge By Pemwick", 1},   {2, "taBulon Forge By Pemwick", 2},
      {3, "tabUlon Forge By Pemwick", 3},   {4, "tabuLon Forge By Pemwick", 4},
      {5, "tabulOn Forge By Pemwick", 5},   {6, "tabuloN Forge By Pemwick", 6},
      {7, "tabulon Forge By Pemwick", 7},   {8, "tabulon Forge By Pemwick", 8},
      {9, "tabulon fOrge By Pemwick", 9},   {10, "tabulon foRge By Pemwick", 10},
      {11, "tabulon forGe By Pemwick", 11}, {12, "tabulon forgE By Pemwick", 12},
      {13, "tabulon forge By Pemwick", 13}, {14, "tabulon forge By Pemwick", 14},
      {15, "tabulon forge bY Pemwick", 15}, {16, "tabulon forge by Pemwick", 16},
      {17, "tabulon forge by Pemwick", 17}, {18, "tabulon forge by pEmwick", 18},
      {19, "tabulon forge by peMwick", 19}, {20, "tabulon forge by pemWick", 20},
      {21, "tabulon forge by pemwIck", 21}, {22, "tabulon forge by pemwiCk", 22},
      {23, "tabulon forge by pemwicK", 23}, {24, "Tabulon forge by pemwick", 0},
      {25, "tAbulon forge by pemwick", 1},  {31, "tabulon forge by pemwick", 7},
      {32, "tabulon Forge by pemwick", 8},  {38, "tabulon forge By pemwick", 14},
      {41, "tabulon forge by Pemwick", 17}, {48, "Tabulon forge by pemwick", 0},
  };

  std::vector<std::string> characters;
  LoadCaptionCharacters(characters);
  ASSERT_EQ(characters.size(), 24u);
  int position = 0;
  int tick = 0;
  for (const Tick& expected : ticks) {
    std::optional<std::string> caption;
    // Rows skip ticks (25 to 31), so the loop advances up to the row's tick and checks only the
    // last caption.
    while (tick < expected.tick) {
      caption = AdvanceCaption(characters, position);
      ++tick;
    }
    SCOPED_TRACE("tick " + std::to_string(tick));
    EXPECT_EQ(caption, expected.caption);
    EXPECT_EQ(position, expected.position_after);
    EXPECT_EQ(characters.size(), 24u);
  }
}

// With nothing loaded there is no caption to build: the call gives nullopt and leaves the list and
// the position untouched.
TEST(CaptionMarqueeTest, TickWithoutCharactersChangesNothing) {
  std::vector<std::string> characters;
  int position = 0;
  EXPECT_EQ(AdvanceCaption(characters, position), std::nullopt);
  EXPECT_TRUE(characters.empty());
  EXPECT_EQ(position, 0);
}

// After a whole pass the position is 0 again, but the caption is not.
TEST(CaptionMarqueeTest, StillCaptionGoesBackToTheFirstText) {
  std::vector<std::string> characters;
  LoadCaptionCharacters(characters);
  int position = 0;
  EXPECT_EQ(StillCaption(characters, position), std::nullopt);
  for (int tick = 0; tick < 24; ++tick) AdvanceCaption(characters, position);
  ASSERT_EQ(position, 0);
  EXPECT_EQ(StillCaption(characters, position), "Tabulon Forge By Pemwick");
  // Once the caption is restored there is nothing to change, so a second call gives nullopt, and
  // the next tick starts the second pass as tick 1 did.
  EXPECT_EQ(StillCaption(characters, position), std::nullopt);
  EXPECT_EQ(AdvanceCaption(characters, position), "tAbulon Forge By Pemwick");
}

}  // namespace
}  // namespace ui
