#include "ui/message_box.h"

#include <string>
#include <vector>

#include "platform/cp737.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "ui/gen.h"
#include "ui/mouse.h"

namespace zarvoni {

using namespace literals;

namespace {

// n / 2 to the nearest integer, exact halves to the even neighbour.
int halfRoundedEven(int n) {
    // Division truncates towards zero, so negatives are shifted first: -3 gives -2. An odd n then
    // takes the even neighbour: 5 gives 2, 7 gives 4.
    int low = n >= 0 ? n / 2 : -((-n + 1) / 2);  // floor(n / 2)
    if (n % 2 == 0) return low;
    return low % 2 == 0 ? low : low + 1;
}

struct Button {
    std::string_view caption;
    int column = 0;
    // "< " and " >" add four cells, so "Ok" at column 37 ends at column 42.
    int last() const { return column + static_cast<int>(caption.size()) + 3; }
};

void drawButton(const Button& b, int row, bool marked, int textColor, int backColor, int markColor) {
    locateCursor(row, b.column);
    setTextColors(marked ? markColor : textColor, backColor);
    printText("< ", false);
    setTextColors(textColor, backColor);
    printText(b.caption, false);
    setTextColors(marked ? markColor : textColor, backColor);
    printText(" >", false);
    setTextColors(textColor, backColor);
}

}  // namespace

ButtonAnswer showMessageBox(std::string_view text, TextRect inner, ButtonLabels labels, BoxColours colours) {
    const std::int16_t top = inner.top, left = inner.left, bottom = inner.bottom, right = inner.right;
    const std::string_view label1 = labels.first, label2 = labels.second, label3 = labels.third;
    const std::int16_t textColor = colours.text, backColor = colours.back, markColor = colours.mark;
    std::int16_t callerFore = 0, callerBack = 0;
    queryTextColor(callerFore, callerBack);
    ButtonAnswer answer = 0;
    auto finish = [&] {
        setTextColors(callerFore, callerBack);
        return answer;
    };
    if (top < 1 || bottom > 25 || left < 1 || right > 80) return finish();

    std::vector<Button> buttons;
    if (label1.empty()) buttons = {Button{"Ok"}};
    else if (label2.empty()) buttons = {Button{label1}};
    else if (label3.empty()) buttons = {Button{label1}, Button{label2}};
    else buttons = {Button{label1}, Button{label2}, Button{label3}};
    int n = static_cast<int>(buttons.size());

    int width = right - left + 1;
    int needed = 3, captions = 0;
    for (const Button& b : buttons) {
        needed += static_cast<int>(b.caption.size()) + 7;
        captions += static_cast<int>(b.caption.size());
    }
    if (width < needed || bottom - top + 1 < 3) return finish();

    setTextColors(textColor, backColor);
    TextImage background;
    // Left by an exception (the window closed, Ctrl+C, an error), the box still gives back
    // the screen and the cursor it was opened over, so the run ends on that screen.
    // kept on purpose: NOT-BUGS.md, «A run ended while a message box waits puts the screen under it back first»
    struct PutBack {
        std::int16_t row, column;
        const TextImage& image;
        int cursorAtRow = cursorRow(), cursorAtColumn = cursorColumn();
        bool armed = true;
        ~PutBack() {
            if (!armed || image.empty()) return;
            try {
                restoreTextRect(row, column, image);
                locateCursor(cursorAtRow, cursorAtColumn);
            } catch (...) {  // nothing may leave a destructor; the end goes on regardless
            }
        }
    } putBack{static_cast<std::int16_t>(top - 1), static_cast<std::int16_t>(left - 1), background};
    openWindow(static_cast<std::int16_t>(top - 1), static_cast<std::int16_t>(left - 1),
               static_cast<std::int16_t>(bottom - top + 2), static_cast<std::int16_t>(right - left + 2),
               FrameStyle::single, background);

    setTextColors(textColor, backColor);
    locateCursor(bottom - 1, left - 1);
    printText("├"_cp, false);
    printText(std::string(static_cast<std::size_t>(width), "─"_cp[0]), false);
    printText("┤"_cp, false);

    std::string rest = std::string(text) + "|";
    for (int row = top; !rest.empty(); ++row) {
        std::size_t bar = rest.find('|');
        std::string line = rest.substr(0, bar);
        rest.erase(0, bar + 1);
        locateCursor(row, halfRoundedEven(right - left - static_cast<int>(line.size()) + 2 * left));
        printText(line, false);
    }

    // The gaps are not the same on both sides of the buttons; the columns are the box's own.
    // kept on purpose: NOT-BUGS.md, «The message box spaces its buttons asymmetrically»
    int gap = (width - (captions + 4 * n)) / (n + 1);
    int l1 = static_cast<int>(buttons[0].caption.size());
    buttons[0].column = left + gap - 1;
    if (n > 1) buttons[1].column = left + 2 * gap + l1 + 7;
    if (n > 2) buttons[2].column = left + 3 * gap + l1 + static_cast<int>(buttons[1].caption.size()) + 12;
    for (const Button& b : buttons) drawButton(b, bottom, false, textColor, backColor, markColor);
    int marked = 1;
    drawButton(buttons[0], bottom, true, textColor, backColor, markColor);

    // A press that was already down when the box opened is not a click on it.
    // kept on purpose: NOT-BUGS.md, «The message box takes a click»
    std::int16_t mouseRow = 0, mouseColumn = 0, leftDown = 0, rightDown = 0;
    mouseReadState(mouseRow, mouseColumn, leftDown, rightDown);
    bool wasDown = leftDown != 0;
    // kept on purpose: NOT-BUGS.md, «The program names the screen in front of the player»
    InputContextScope keys(InputContext::messageBox);
    for (;;) {
        std::string key = pollKey();
        if (key == extendedKey(scan::right)) {
            if (n == 1) continue;
            drawButton(buttons[static_cast<std::size_t>(marked - 1)], bottom, false, textColor, backColor, markColor);
            marked = marked % n + 1;
            drawButton(buttons[static_cast<std::size_t>(marked - 1)], bottom, true, textColor, backColor, markColor);
        } else if (isKey(key, keycode::escape)) {
            answer = 0;
            break;
        } else if (isKey(key, keycode::enter)) {
            answer = static_cast<ButtonAnswer>(marked);
            break;
        } else if (key.empty()) {
            mouseReadState(mouseRow, mouseColumn, leftDown, rightDown);
            bool down = leftDown != 0;
            // kept on purpose: NOT-BUGS.md, «The message box takes a click»
            if (down && !wasDown && mouseRow == bottom) {
                for (int i = 0; i < n; ++i) {
                    const Button& b = buttons[static_cast<std::size_t>(i)];
                    if (mouseColumn >= b.column && mouseColumn <= b.last()) answer = static_cast<ButtonAnswer>(i + 1);
                }
                if (answer != 0) break;
            }
            wasDown = down;
        }
    }

    putBack.armed = false;
    restoreTextRect(static_cast<std::int16_t>(top - 1), static_cast<std::int16_t>(left - 1), background);
    return finish();
}

}  // namespace zarvoni
