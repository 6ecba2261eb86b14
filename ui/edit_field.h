// The single-line text field: "[" + width cells + "]" at the cursor, a character filter,
// overwrite and insert, and Enter or Esc to finish.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarvoni {

// Which characters may be typed (the blank always may).
enum class EditFilter : std::int16_t {
    printable = 0,     // codes 34..253
    number = 1,        // "1234567890-."
    latin = 2,         // codes 65..122
    greekCapital = 3,  // codes 128..151
    allowedOnly = 4,   // the characters of `allowed`
};

// keep = 1: edit the incoming text, and Esc cancels; otherwise start empty and ignore Esc.
enum class EditStart : std::int16_t { empty = 0, withText = 1 };
// mask = 1: echo "*" and ignore the cursor keys, Insert and Delete.
enum class EditEcho : std::int16_t { shown = 0, masked = 1 };

// Result codes.
inline constexpr std::int16_t editAccepted = 0;  // Enter
inline constexpr std::int16_t editEscaped = 1;   // Esc (only with keep = 1)

// The caller places the cursor and sets the colours first.
// result is set only when the field finishes. With the number filter a text whose value
// exceeds maxValue starts the field again.
// The original's order: editField(text, width, filter, keep, mask, result, allowed, maxValue).
void editField(std::string& text, std::int16_t width, EditFilter filter, EditStart start, EditEcho echo,
               std::int16_t& result, std::string_view allowed, std::int16_t maxValue);

}  // namespace zarvoni
