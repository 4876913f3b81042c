// The main window's definition: its size, caption and the table of
// its controls, written once. Backends build the window from it; the control
// names become the widgets' object names.
//
// The texts of the definition are UTF-8, as written in the source; a backend
// converts them where it needs the program's code page.
#ifndef UI_WINDOW_DEFINITION_H_
#define UI_WINDOW_DEFINITION_H_

#include <optional>
#include <span>
#include <string_view>

namespace ui {

// The controls that the handlers address, by their roles.
enum class Control {
  kModeList,      // 组合框1
  kPromptLabel,   // 透明标签1
  kBrowseButton,  // 按钮1
  kStartButton,   // 按钮2
  kPathBox,       // 编辑框1
  kNoticeLabel,   // 透明标签2
  kHelpLabel,     // 透明标签3
};
inline constexpr int kControlCount = 7;

enum class ControlKind {
  kDropDownList,      // pick one of fixed items, no typing
  kTransparentLabel,  // draws only its text, onto the window's background
  kPushButton,        // caption centred both ways; never the default button
  kEditBox,           // one line, scrolls sideways, sunken border, read-only
};

struct Rgb {
  int red;
  int green;
  int blue;
};

struct ControlDefinition {
  Control control;
  std::string_view name;  // the name in the window definition
  ControlKind kind;
  // Position and size in the window's client area, in pixels.
  int left;
  int top;
  int width;
  int height;
  std::string_view text;  // initial text
  bool enabled;           // initial state
  Rgb text_colour;
  Rgb background;  // only for controls that fill their background
  bool word_wrap;  // labels: wrap long lines at the label's width
};

struct ListItem {
  std::string_view text;
  int value;
};

// What assistive technology (a screen reader) calls a control that shows no
// name of its own: the text of the label that names it, which it follows as
// the label changes, or else a fixed name.
struct AccessibleName {
  Control control;
  std::optional<Control> label = std::nullopt;
  std::string_view name = {};  // without a label
};

struct WindowDefinition {
  std::string_view name;
  // Outer size, frame and caption included; the window is centred.
  int width;
  int height;
  // The initial caption; also the window's name for assistive technology,
  // which stays while the caption moves.
  std::string_view caption;
  std::span<const ControlDefinition> controls;  // in the order of Control
  std::span<const AccessibleName> accessible_names;
  // The mode list's items, in order, unsorted; none is selected at start.
  std::span<const ListItem> mode_items;
  // How far the opened mode list reaches below the control's top edge.
  int drop_down_height;
  std::string_view timer_name;
  int timer_period_ms;  // the timer runs from the window's creation
  std::string_view dialog_name;
  // The open-file dialog's filter in the "description|pattern" form: for a
  // text file, and for a template file to restore.
  std::string_view dialog_filter;
  std::string_view template_dialog_filter;
};

// The definition of the program's main window.
const WindowDefinition& MainWindowDefinition();

// The row of `control` in `definition`.
const ControlDefinition& DefinitionOf(const WindowDefinition& definition, Control control);

}  // namespace ui

#endif  // UI_WINDOW_DEFINITION_H_
