/*
 * Holds the help text as UTF-8 pages and converts them to the program's code page when loaded. It
 * pages through them by a 1-based index that TurnHelpPage both reads and moves on.
 */
#include "ui/help_pages.h"

#include <string>
#include <string_view>

#include "textops/codepage.h"

namespace ui {
namespace {

// The pages as UTF-8; the program holds them in its own code page.
constexpr std::string_view kPages[] = {
    "使用说明（点击换页）：\r\n"
    "1、单文件操作：下拉菜单选择单文件时，点击\"浏览..\"按钮，"
    "在弹出的窗口中选择需要转换的txt文件（仅限txt，推荐将txt也放在程序目录下，"
    "因为每次点击\"浏览..\"按钮，首先打开的都是程序目录）然后点击\"开始\"按钮，"
    "程序会将txt中每一行对应转换为模板中的一个条目，"
    "转换完毕后会在程序目录下生成相应的同名.rux文件（模板也同名）。\r\n"
    "若转换出来的模板显示乱码，请将txt文件用UTF-8编码保存再进行转换。",

    "使用说明（点击换页）：\r\n"
    "2、文件夹操作：下拉菜单中选择文件夹时，点击\"浏览..\"按钮，"
    "在弹出的窗口中选择文件夹，然后点击\"开始\"按钮。\r\n"
    "此项操作会将所选文件夹下所有txt文件当做子模板添加到以文件夹命名的模板中，"
    "而每个txt中的每一行则成为该txt同名子模板中的一个条目。\r\n"
    "若转换出来的模板显示乱码，请将txt文件用UTF-8编码保存再进行转换。",

    "使用说明（点击换页）：\r\n"
    "本软件完全免费，如果你是花钱买的，请找店家退款或者投诉诈骗。",

    "使用说明（点击换页）：\r\n"
    "3、模板还原：下拉菜单中选择模板还原时，点击\"浏览..\"按钮，"
    "在弹出的窗口中选择需要还原的rux文件，然后点击\"开始\"按钮，"
    "程序会在程序目录下把模板还原为txt文件：只有一个同名子模板的模板还原为同名txt文件，"
    "其他模板还原为以模板命名的文件夹，每个子模板成为其中的一个同名txt文件，"
    "子模板中的每一个条目成为txt中的一行。\r\n"
    "已有的文件不会被覆盖，重名时会在名称后加上编号，如\"笔记 (2).txt\"。",
};

}  // namespace

void LoadHelpPages(std::vector<std::string>& pages) {
  for (std::string_view page : kPages) {
    pages.push_back(textops::Utf8ToText(page));
  }
}

const std::string& TurnHelpPage(const std::vector<std::string>& pages, int& index) {
  // An index past the end wraps first: with four pages, index 5 becomes 1, so page 1 is returned
  // and index becomes 2.
  if (index > static_cast<int>(pages.size())) {
    index = 1;
  }
  // The post-increment returns the page at index - 1 and leaves index on the next page. A caller
  // therefore finds the page just shown at index - 1.
  return pages[index++ - 1];
}

// The description is built in UTF-8 and then converted as a whole, like the pages.
std::string HelpPageDescription(int page, int count) {
  return textops::Utf8ToText("使用说明，第 " + std::to_string(page) + " 页，共 " +
                             std::to_string(count) + " 页");
}

}  // namespace ui
