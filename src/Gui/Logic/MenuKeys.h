// The underlined letters (mnemonics) of a menu's items: Alt with the menu's letter opens it, and
// an item's letter chooses the item. A caption marks its letter with "&" before it ("&&" is an
// ampersand shown as it stands).
#pragma once

#include <string>
#include <vector>

namespace Gui {

// The letter a caption marks, upper case; 0 when it marks none.
char MenuKeyOf(const std::string &caption);

// The captions of one menu, each with a letter of its own: a caption that marks one keeps it, the
// others are given one, the first letter of a word where it is free, else another letter or
// digit of the caption. The letters are spread so that as many items as the captions allow get
// a letter no other item has; when the captions share too few letters, the rest are given one
// that another item has too (pressing it again moves on to that item), so that every item that
// has a letter or digit is marked. A caption with none is left as it is.
std::vector<std::string> MarkMenuKeys(const std::vector<std::string> &captions);

} // namespace Gui
