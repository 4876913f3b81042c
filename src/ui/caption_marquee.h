// The animated window caption: one raised letter runs through the caption,
// one place per timer tick, lowering the letter it leaves.
#ifndef UI_CAPTION_MARQUEE_H_
#define UI_CAPTION_MARQUEE_H_

#include <optional>
#include <string>
#include <vector>

namespace ui {

// Appends the 24 one-character texts of the window's initial caption
// "Tabulon Forge By Pemwick" to `characters`.
void LoadCaptionCharacters(std::vector<std::string>& characters);

// One tick: lowers the character at `position` (0-based), raises the one
// after it (the first after the last), returns the caption made of all
// characters and moves `position` on, wrapping to 0. When `position` names no
// character (always so with no characters) it changes nothing and returns
// nothing.
std::optional<std::string> AdvanceCaption(std::vector<std::string>& characters, int& position);

// The caption standing still: puts `characters` and `position` back as
// loaded, and returns the caption then, "Tabulon Forge By Pemwick"; returns
// nothing when they were so already.
std::optional<std::string> StillCaption(std::vector<std::string>& characters, int& position);

}  // namespace ui

#endif  // UI_CAPTION_MARQUEE_H_
