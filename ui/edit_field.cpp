#include "ui/edit_field.h"

#include <cctype>

#include "runtime/keys.h"
#include "runtime/number_text.h"
#include "runtime/screen.h"

namespace zarvoni {

namespace {

constexpr int kOverwriteFirstLine = 11, kInsertFirstLine = 5, kCursorLastLine = 12;

bool admitted(unsigned char ch, EditFilter filter, std::string_view allowed) {
    if (ch == ' ') return true;
    switch (filter) {
        case EditFilter::printable: return ch >= 34 && ch <= 253;
        case EditFilter::number:
            return std::string_view("1234567890-.").find(static_cast<char>(ch)) != std::string_view::npos;
        case EditFilter::latin: return ch >= 65 && ch <= 122;
        case EditFilter::greekCapital: return ch >= 128 && ch <= 151;
        case EditFilter::allowedOnly: return allowed.find(static_cast<char>(ch)) != std::string_view::npos;
    }
    return false;
}

}  // namespace

void editField(std::string& text, std::int16_t width, EditFilter filter, EditStart start, EditEcho echo,
               std::int16_t& result, std::string_view allowed, std::int16_t maxValue) {
    const std::int16_t keep = static_cast<std::int16_t>(start), mask = static_cast<std::int16_t>(echo);
    const int row = cursorRow();
    const int c = cursorColumn() + 1;
    const bool masked = mask == 1;
    const auto w = static_cast<std::size_t>(width < 0 ? 0 : width);
    // The program's fields take numbers only (the coins, the settings).
    // kept on purpose: NOT-BUGS.md, «The program names the screen in front of the player»
    InputContextScope keys(InputContext::numberField);

    for (;;) {
        locateCursor(row, c - 1, 1, kOverwriteFirstLine, kCursorLastLine);
        printText("[" + std::string(w, ' ') + "]", false);
        locateCursor(row, c);
        bool insert = false;
        if (keep == 1) printText(text, false);
        else text.clear();
        int cursor = c + static_cast<int>(text.size());
        locateCursor(row, cursor);

        auto end = [&] { return c + static_cast<int>(text.size()); };
        auto reprint = [&](bool trailingBlank) {
            locateCursor(row, c);
            printText(trailingBlank ? text + " " : text, false);
        };
        std::int16_t finished = -1;
        while (finished < 0) {
            std::string key = pollKey();
            if (key.empty()) continue;
            if (key.size() == 2 && key[0] == '\0') {
                if (masked) continue;
                switch (key[1]) {
                    case scan::right:
                        if (cursor < end()) ++cursor;
                        break;
                    case scan::left:
                        if (cursor > c) --cursor;
                        break;
                    case scan::home: cursor = c; break;
                    case scan::end: cursor = end(); break;
                    case scan::insert:
                        insert = !insert;
                        locateCursor(std::nullopt, std::nullopt, std::nullopt,
                                     insert ? kInsertFirstLine : kOverwriteFirstLine, kCursorLastLine);
                        break;
                    case scan::del:
                        if (cursor >= end() || text.empty()) break;
                        text.erase(static_cast<std::size_t>(cursor - c), 1);
                        reprint(true);
                        break;
                    default: break;
                }
                locateCursor(row, cursor);
                continue;
            }
            auto ch = static_cast<unsigned char>(key[0]);
            if (ch == keycode::tab) continue;
            if (ch == keycode::escape) {
                if (keep == 1) finished = editEscaped;
                continue;
            }
            if (ch == keycode::enter) {
                finished = editAccepted;
                continue;
            }
            if (ch == keycode::backspace) {
                if (text.empty()) continue;
                if (cursor == end()) {
                    locateCursor(row, cursor - 1);
                    printText(" ", false);
                    text.pop_back();
                    cursor = end();
                } else if (cursor != c) {
                    text.erase(static_cast<std::size_t>(cursor - c - 1), 1);
                    reprint(true);
                    --cursor;
                }
                locateCursor(row, cursor);
                continue;
            }
            if (!admitted(ch, filter, allowed)) continue;
            bool full = text.size() >= w;
            if (full && insert) continue;
            if (full && cursor == c + static_cast<int>(w)) continue;
            if (masked) {
                text += static_cast<char>(ch);
                printText("*", false);
                ++cursor;
            } else if (cursor >= end()) {
                text += static_cast<char>(ch);
                printText(std::string(1, static_cast<char>(ch)), false);
                ++cursor;
            } else {
                auto at = static_cast<std::size_t>(cursor - c);
                if (insert) text.insert(at, 1, static_cast<char>(ch));
                else text[at] = static_cast<char>(ch);
                reprint(false);
                ++cursor;
            }
            locateCursor(row, cursor);
        }

        result = finished;
        locateCursor(row, c - 1);
        std::string shown = masked ? std::string(text.size(), '*') : text;
        int blanks = static_cast<int>(w) - static_cast<int>(text.size()) + 1;
        printText(" " + shown + std::string(static_cast<std::size_t>(blanks > 0 ? blanks : 0), ' '), false);
        if (!masked) locateCursor(row, c, 0);
        // kept on purpose: NOT-BUGS.md, «`editField` checks the limit after Esc too»
        if (filter == EditFilter::number && textToNumber(text) > maxValue) continue;
        return;
    }
}

}  // namespace zarvoni
