// The program's one general dialog: centred lines of text over a row of one to three
// buttons, in a framed and shadowed box that gives the screen back when it closes.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/gen.h"

namespace zarvoni {

// 0: Esc, or the box could not be shown; 1..3: the button chosen.
using ButtonAnswer = std::int16_t;

// An empty first label gives one "Ok" button; an empty second leaves out buttons 2 and 3.
struct ButtonLabels {
    std::string_view first, second, third;
};
struct BoxColours {
    std::int16_t text = 0, back = 0, mark = 0;
};

// text: lines separated by "|". inner: the box's inside, the buttons on its bottom row.
// Right moves the marker, Enter chooses, Esc cancels; a left click on a button chooses it.
// The caller's colours and the screen are as before afterwards.
// The original's order: showMessageBox(text, top, left, bottom, right, label1, label2,
// label3, textColor, backColor, markColor).
ButtonAnswer showMessageBox(std::string_view text, TextRect inner, ButtonLabels labels, BoxColours colours);

}  // namespace zarvoni
