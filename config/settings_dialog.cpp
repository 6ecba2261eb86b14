#include "config/settings_dialog.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "config/configuration.h"
#include "config/settings.h"
#include "platform/cp737.h"
#include "runtime/colours.h"
#include "runtime/number_text.h"
#include "runtime/screen.h"
#include "ui/edit_field.h"
#include "ui/gen.h"
#include "ui/message_box.h"

namespace zarvoni {

using namespace literals;

namespace {

struct Field {
    std::string_view label;
    std::int16_t width;
    std::int16_t row;
    std::int16_t column;  // the field's "[" falls on the blank that ends the label
};

constexpr std::int16_t kLabelColumn = 13;
constexpr std::array<Field, 4> kFields = {{
    {"'Οριο τζόγου : "_cp, 7, 10, 27},
    {" Τερματισμός, Κέρματα : "_cp, 7, 12, 36},
    {"'Οριο περιστροφής κάτω κυλύνδρων : "_cp, 3, 14, 47},
    {"'Οριο περοστροφής πάνω κυλύνδρων : "_cp, 3, 16, 47},
}};
static_assert([] {
    for (const Field& f : kFields)
        if (kLabelColumn + static_cast<int>(f.label.size()) - 1 != f.column) return false;
    return true;
}());

constexpr std::string_view kDigits = "1234567890";

// The value as the field first shows it: the number format without its sign position, cut
// to the field's width.
std::string initialText(double value, std::int16_t width) {
    return numberText(value).substr(1, static_cast<std::size_t>(width));
}

bool belowLeastSpinLimit(const std::string& text) { return roundHalfEven(textToNumber(text)) < kLeastSpinLimit; }

void refuseLowSpinLimit() {
    showMessageBox("Για λόγους καλύτερης λειτουργείας|δεν γίνετε να βάλεις λιγότερο|από 20"_cp, {10, 20, 14, 60},
                   {"Εντάξει"_cp, "", ""}, {colour::white, colour::green, colour::white});
}

}  // namespace

void runSettingsDialog(const std::string& programDir) {
    TextImage under;
    setTextColors(colour::lightCyan, colour::cyan);
    openWindow(7, 10, 11, 60, FrameStyle::solid, under);

    setTextColors(colour::yellow);
    Settings& current = settings();
    std::array<std::string, 4> texts = {
        initialText(current.gambleLimit, kFields[0].width), initialText(current.endCoins, kFields[1].width),
        initialText(current.lowerSpinLimit, kFields[2].width), initialText(current.upperSpinLimit, kFields[3].width)};

    setTextColors(colour::lightGreen);
    locateCursor(8, 35);
    printText("Ρυθμίσεις"_cp, false);
    setTextColors(colour::yellow);
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        locateCursor(kFields[i].row, kLabelColumn);
        printText(kFields[i].label, false);
        printText(texts[i], false);
    }

    std::size_t field = 0;
    for (;;) {
        const Field& f = kFields[field];
        std::int16_t result = editAccepted;
        locateCursor(f.row, f.column);
        editField(texts[field], f.width, EditFilter::allowedOnly, EditStart::withText, EditEcho::shown, result, kDigits,
                  0);
        if (result == editEscaped) {
            if (field == 0) {
                restoreTextRect(7, 10, under);
                return;
            }
            --field;
            continue;
        }
        if (field >= 2 && belowLeastSpinLimit(texts[field])) {
            refuseLowSpinLimit();
            texts[field] = "20";
            continue;
        }
        if (field == kFields.size() - 1) break;
        ++field;
    }

    // The fields hold digits and blanks only, within their widths: every value fits.
    current.gambleLimit = textToInt32(texts[0]).value_or(0);
    current.endCoins = textToInt32(texts[1]).value_or(0);
    current.lowerSpinLimit = textToInt16(texts[2]).value_or(0);
    current.upperSpinLimit = textToInt16(texts[3]).value_or(0);

    if (showMessageBox("Να σώσω τις αλλαγές στο Configuration αρχείο;"_cp, {10, 10, 13, 70}, {"Ναι"_cp, "Οχι"_cp, ""},
                       {colour::lightGrey, colour::blue, colour::white}) == 1)
        writeConfiguration(programDir, current);

    restoreTextRect(7, 10, under);
}

}  // namespace zarvoni
