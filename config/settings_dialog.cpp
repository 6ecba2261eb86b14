#include "config/settings_dialog.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "config/configuration.h"
#include "config/settings.h"
#include "runtime/colours.h"
#include "runtime/number_text.h"
#include "runtime/screen.h"
#include "ui/edit_field.h"
#include "ui/gen.h"
#include "ui/message_box.h"
#include "ui/texts.h"

namespace zarvoni {

namespace {

struct Field {
    Text label;
    std::int16_t width;
    std::int16_t row;
};

constexpr std::int16_t kLabelColumn = 13;
constexpr std::array<Field, 4> kFields = {{
    {Text::gambleLimitLabel, 7, 10},
    {Text::endCoinsLabel, 7, 12},
    {Text::lowerSpinLimitLabel, 3, 14},
    {Text::upperSpinLimitLabel, 3, 16},
}};

// The field's "[" falls on the blank that ends the label (in Greek columns 27, 36, 47, 47).
// kept on purpose: NOT-BUGS.md, «The game speaks English too; Greek stays the default»
std::int16_t fieldColumn(const Field& f) { return static_cast<std::int16_t>(kLabelColumn + text(f.label).size() - 1); }

constexpr std::string_view kDigits = "1234567890";

// The value as the field first shows it: the number format without its sign position, cut
// to the field's width.
std::string initialText(double value, std::int16_t width) {
    // kept on purpose: NOT-BUGS.md, «The settings fields start in the number format»
    return numberText(value).substr(1, static_cast<std::size_t>(width));
}

bool belowLeastSpinLimit(const std::string& text) { return roundHalfEven(textToNumber(text)) < kLeastSpinLimit; }

void refuseLowSpinLimit() {
    showMessageBox(text(Text::spinLimitTooLow), {10, 20, 14, 60}, {text(Text::spinLimitOk), "", ""},
                   {colour::white, colour::green, colour::white});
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
    printText(text(Text::settingsTitle), false);
    setTextColors(colour::yellow);
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        locateCursor(kFields[i].row, kLabelColumn);
        printText(text(kFields[i].label), false);
        printText(texts[i], false);
    }

    std::size_t field = 0;
    for (;;) {
        const Field& f = kFields[field];
        std::int16_t result = editAccepted;
        locateCursor(f.row, fieldColumn(f));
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

    if (showMessageBox(text(Text::saveSettingsQuestion), {10, 10, 13, 70},
                       {text(Text::yesButton), text(Text::noButton), ""},
                       {colour::lightGrey, colour::blue, colour::white}) == 1)
        writeConfiguration(programDir, current);

    restoreTextRect(7, 10, under);
}

}  // namespace zarvoni
