// A column of menu entries with a marked one: Up and Down move the mark (wrapping), Enter
// or a left click on an entry chooses, Esc leaves.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zarvoni {

// entries[0] is entry 1, drawn on row top; every entry starts at column left. Callers pad
// the entries to one width: the mouse hit test uses the width of entry 1 for every row.
// selected: in, the entry marked at the start (1..count); out, the entry chosen or marked
// when Esc was pressed. escaped: 0 when an entry was chosen, 1 after Esc.
// After Enter or Esc the item colours are current; after a click the caller's colours.
struct MenuColours {
    std::int16_t markFore = 0, markBack = 0, itemFore = 0, itemBack = 0;
};
// The original's order: runVerticalMenu(selected, count, top, left, entries, escaped,
// markFore, markBack, itemFore, itemBack).
void runVerticalMenu(std::int16_t& selected, std::int16_t count, std::int16_t top, std::int16_t left,
                     std::span<const std::string_view> entries, std::int16_t& escaped, MenuColours colours);

}  // namespace zarvoni
