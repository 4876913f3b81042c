#include "ui/caption_marquee.h"

#include <string_view>

#include "textops/text.h"

namespace ui {
namespace {

constexpr std::string_view kInitialCaption = "Tabulon Forge By Pemwick";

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
  const int raised = (position + 1) % count;
  characters[position] = textops::ToLowerCase(characters[position]);
  characters[raised] = textops::ToUpperCase(characters[raised]);
  position = raised;

  std::string caption;
  for (const std::string& character : characters) {
    caption += character;
  }
  return caption;
}

}  // namespace ui
