/*
 * Animates a caption held as one-character texts plus a position that both tick functions share.
 * LoadCaptionCharacters must fill the texts first, since with none every position is out of range.
 * The two tick functions return the joined caption only when they change something, so callers set
 * it only then.
 */
#include "ui/caption_marquee.h"

#include <string_view>
#include <utility>

#include "textops/text.h"

namespace ui {
namespace {

constexpr std::string_view kInitialCaption = "Tabulon Forge By Pemwick";

std::string Join(const std::vector<std::string>& characters) {
  std::string caption;
  for (const std::string& character : characters) {
    caption += character;
  }
  return caption;
}

}  // namespace

void LoadCaptionCharacters(std::vector<std::string>& characters) {
  for (char c : kInitialCaption) {
    characters.emplace_back(1, c);
  }
}

std::optional<std::string> AdvanceCaption(std::vector<std::string>& characters, int& position) {
  const int count = static_cast<int>(characters.size());
  if (position < 0 || position >= count) {
    return std::nullopt;
  }
  // With 24 characters, position 23 gives (23 + 1) % 24 = 0, so the raised letter wraps to the
  // first character.
  const int raised = (position + 1) % count;
  characters[position] = textops::ToLowerCase(characters[position]);
  characters[raised] = textops::ToUpperCase(characters[raised]);
  position = raised;
  return Join(characters);
}

std::optional<std::string> StillCaption(std::vector<std::string>& characters, int& position) {
  std::vector<std::string> loaded;
  LoadCaptionCharacters(loaded);
  // This comparison with a fresh load finds a caption already standing still.
  if (characters == loaded && position == 0) return std::nullopt;
  characters = std::move(loaded);
  position = 0;
  return Join(characters);
}

}  // namespace ui
