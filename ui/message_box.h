// The program's one general dialog: centred lines of text over a row of one to three
// buttons, in a framed and shadowed box that gives the screen back when it closes.
#pragma once

#include <cstdint>
#include <string_view>

namespace zarvoni {

// 0: Esc, or the box could not be shown; 1..3: the button chosen.
using ButtonAnswer = std::int16_t;

// text: lines separated by "|". (top, left)–(bottom, right): the inner rectangle, the
// buttons on row bottom. An empty label1 gives one "Ok" button; an empty label2 leaves out
// buttons 2 and 3. Right moves the marker, Enter chooses, Esc cancels; a left click on a
// button chooses it. The caller's colours and the screen are as before afterwards.
ButtonAnswer showMessageBox(std::string_view text, std::int16_t top, std::int16_t left, std::int16_t bottom,
                            std::int16_t right, std::string_view label1, std::string_view label2,
                            std::string_view label3, std::int16_t textColor, std::int16_t backColor,
                            std::int16_t markColor);

}  // namespace zarvoni
