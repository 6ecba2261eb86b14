/*
 * Runs a one-column menu and returns only once an entry is chosen or Esc is pressed. The caller's
 * selected is itself the mark: each move rewrites it, so it is already right at every return.
 * Keyboard and mouse are polled in turn, and a waiting key goes before a click.
 */
#include "ui/vertical_menu.h"

#include <string>

#include "platform/errors.h"
#include "runtime/keys.h"
#include "runtime/pc_access.h"
#include "runtime/screen.h"
#include "runtime/traps.h"
#include "ui/gen.h"
#include "ui/mouse.h"

namespace zarvoni {

namespace {

struct Pointer {
    std::int16_t row = 0, column = 0, left = 0, right = 0;
};

Pointer readPointer() {
    Pointer p;
    mouseReadState(p.row, p.column, p.left, p.right);
    return p;
}

}  // namespace

void runVerticalMenu(std::int16_t& selected, std::int16_t count, std::int16_t top, std::int16_t left,
                     std::span<const std::string_view> entries, std::int16_t& escaped, MenuColours colours) {
    const std::int16_t markFore = colours.markFore, markBack = colours.markBack, itemFore = colours.itemFore,
                       itemBack = colours.itemBack;
    // kept on purpose: NOT-BUGS.md, «Frames, restores and menus stop short of bad data»
    if (count < 1 || static_cast<std::size_t>(count) > entries.size() || selected < 1 || selected > count)
        throw invalidArgument("menu entries");
    std::int16_t callerFore = 0, callerBack = 0;
    queryTextColor(callerFore, callerBack);
    escaped = 0;

    // i counts from 1, so entry 1 lands on row top. The item colours are set again at the end,
    // which is why they are current after Enter or Esc.
    auto drawEntry = [&](int i, bool marked) {
        if (marked) setTextColors(markFore, markBack);
        else setTextColors(itemFore, itemBack);
        locateCursor(top + i - 1, left);
        printText(entries[static_cast<std::size_t>(i - 1)], false);
        setTextColors(itemFore, itemBack);
    };
    // The old entry must be redrawn before selected changes, or its mark would stay on the screen.
    auto move = [&](int to) {
        drawEntry(selected, false);
        selected = static_cast<std::int16_t>(to);
        drawEntry(selected, true);
    };

    for (int i = 1; i <= count; ++i) drawEntry(i, false);
    locateCursor(std::nullopt, std::nullopt, 0);
    drawEntry(selected, true);

    auto width = static_cast<int>(entries[0].size());
    // kept on purpose: NOT-BUGS.md, «The program names the screen in front of the player»
    InputContextScope keys(InputContext::menu);
    // Each round starts with the button up, so one already held when the menu opens chooses
    // nothing.
    for (;;) {
        // A click that was ignored is held down still: let it go first.
        while (readPointer().left) {
            serviceTraps();
            idleForInput();
        }
        std::string key;
        Pointer pointer;
        for (;;) {
            key = pollKey();
            if (!key.empty()) break;
            pointer = readPointer();
            if (pointer.left) break;
        }
        if (!key.empty()) {
            // The mark wraps: with count 3, Up from 1 goes to 3 and Down from 3 goes to 1.
            if (key == extendedKey(scan::up)) move(selected == 1 ? count : selected - 1);
            else if (key == extendedKey(scan::down)) move(selected == count ? 1 : selected + 1);
            else if (isKey(key, keycode::enter)) return;
            else if (isKey(key, keycode::escape)) {
                escaped = 1;
                return;
            }
            continue;
        }
        // Both ends are inclusive: with top 10 and count 3, rows 10 to 12 hit, and row 11 gives
        // entry 2.
        if (pointer.row >= top && pointer.row <= top + count - 1 && pointer.column >= left &&
            pointer.column <= left + width - 1) {
            move(pointer.row - top + 1);
            escaped = 0;
            // This has to follow move, whose drawing leaves the item colours set.
            setTextColors(callerFore, callerBack);
            return;
        }
    }
}

}  // namespace zarvoni
