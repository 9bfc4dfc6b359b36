// factfiles/viewpage.h: module ViewPage, the parts of the view page (factfiles/view/): the HTML
// template with its marks "@@STYLE@@", "@@DATA@@" and "@@SCRIPT@@", the style sheet and the
// script. The build embeds the files as they are (cmake/embed.cmake), so the page is edited and
// read as the web files it is.
#pragma once
#include <string_view>

namespace ViewPage {
std::string_view html();
std::string_view style();
std::string_view script();
}  // namespace ViewPage
