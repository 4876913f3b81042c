/*
 * Holds the main window's whole definition as constant data: each control's row, the accessible
 * names, the mode list's items, and the window's size, caption, timer and dialog filters. A
 * compile-time check keeps every control row at the index of its Control value. DefinitionOf
 * relies on that to find a row by indexing rather than by searching. MainWindowDefinition hands
 * out the one shared constant.
 */
#include "ui/window_definition.h"

#include <array>

namespace ui {
namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kOrange{255, 128, 0};
constexpr Rgb kNone{-1, -1, -1};  // draws no background of its own

// The window definition. Rows in the order of Control.
constexpr std::array<ControlDefinition, kControlCount> kControls{{
    {Control::kModeList, "组合框1", ControlKind::kDropDownList, 4, 4, 64, 20, "", true, kBlack,
     kWhite, false},
    {Control::kPromptLabel, "透明标签1", ControlKind::kTransparentLabel, 88, 2, 100, 24,
     "请选择文件路径：", true, kBlack, kNone, false},
    {Control::kBrowseButton, "按钮1", ControlKind::kPushButton, 230, 4, 56, 20, "浏览..", true,
     kBlack, kNone, false},
    {Control::kStartButton, "按钮2", ControlKind::kPushButton, 294, 4, 56, 20, "开始", false,
     kBlack, kNone, false},
    {Control::kPathBox, "编辑框1", ControlKind::kEditBox, 4, 32, 346, 24, "", false, kBlack, kWhite,
     false},
    {Control::kNoticeLabel, "透明标签2", ControlKind::kTransparentLabel, 4, 62, 346, 24,
     "须知：选择文件夹路径时，不包含子文件夹。", true, kOrange, kNone, false},
    {Control::kHelpLabel, "透明标签3", ControlKind::kTransparentLabel, 4, 88, 352, 114,
     "鼠标左键点击此处查看说明", true, kBlack, kNone, true},
}};

// DefinitionOf finds a control's row by its place.
constexpr bool RowsInTheOrderOfControl() {
  for (int i = 0; i < kControlCount; ++i) {
    // Stops the build when a row is out of place: if the first two rows were swapped, row 0 would
    // hold kPromptLabel, whose value is 1.
    if (static_cast<int>(kControls[i].control) != i) return false;
  }
  return true;
}
static_assert(RowsInTheOrderOfControl());

// The mode list gets a fixed name, while the path box names no text and points at the prompt label
// instead.
constexpr std::array<AccessibleName, 2> kAccessibleNames{{
    {.control = Control::kModeList, .name = "操作类型"},
    {.control = Control::kPathBox, .label = Control::kPromptLabel},
}};

// Each item pairs its shown text with a number, 0 to 2 in list order.
constexpr std::array<ListItem, 3> kModeItems{{{"单文件", 0}, {"文件夹", 1}, {"模板还原", 2}}};

constexpr WindowDefinition kMainWindow{
    .name = "主窗口",
    .width = 360,
    .height = 240,
    .caption = "Tabulon Forge By Pemwick",
    .controls = kControls,
    .accessible_names = kAccessibleNames,
    .mode_items = kModeItems,
    .drop_down_height = 160,
    .timer_name = "时钟1",
    .timer_period_ms = 222,
    .dialog_name = "通用对话框1",
    .dialog_filter = "Txt文件(*.txt)|*.txt",
    .template_dialog_filter = "模板文件(*.rux)|*.rux",
};

}  // namespace

const WindowDefinition& MainWindowDefinition() { return kMainWindow; }

const ControlDefinition& DefinitionOf(const WindowDefinition& definition, Control control) {
  // Indexing finds the right row only because of the order check above, and control must be below
  // kControlCount.
  return definition.controls[static_cast<int>(control)];
}

}  // namespace ui
