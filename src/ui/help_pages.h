// The four help pages that the help label pages through, one per click.
#ifndef UI_HELP_PAGES_H_
#define UI_HELP_PAGES_H_

#include <string>
#include <vector>

namespace ui {

// Appends the four help pages, in order, to `pages`, as texts in the
// program's code page with CR LF line breaks.
void LoadHelpPages(std::vector<std::string>& pages);

// Returns the page that a click on the help label shows and moves `index` on.
// `index` is the 1-based number of the page to show next; when it lies past
// the last page it starts again at 1 first.
// REQUIRES: `pages` is not empty and `index` is at least 1.
const std::string& TurnHelpPage(const std::vector<std::string>& pages, int& index);

// What assistive technology reads after the text of the help label that shows
// page `page` of `count`: "使用说明，第 2 页，共 3 页", in the program's code page.
std::string HelpPageDescription(int page, int count);

}  // namespace ui

#endif  // UI_HELP_PAGES_H_
