#include "startup/startup_pictures.h"

#include <algorithm>
#include <string>

#include "formats/gif_decoder.h"
#include "formats/icon_loader.h"
#include "platform/run_state.h"
#include "runtime/adapter.h"
#include "runtime/pc_access.h"
#include "runtime/screen.h"
#include "runtime/traps.h"
#include "startup/startup.h"
#include "ui/texts.h"

namespace zarvoni {

namespace {
struct DesktopImage {
    TextImage value{};
};
}  // namespace
TextImage& desktopImage() { return runState<DesktopImage>().value; }

namespace {

constexpr int kCurtainSteps = 39;
constexpr int kTitleScrollLines = 29;

std::string dataFile(std::string_view extension) {
    return startupState().programDirectory + "ZARVONI" + std::string(extension);
}

// restoreTextRect does not clip; the right part of the curtain moves one column further out
// than it was saved from, so its rightmost column is left out here.
// kept on purpose: NOT-BUGS.md, «The curtain's right part never wraps»
void restoreClippedToColumn80(std::int16_t row, std::int16_t col, const TextImage& image) {
    if (image.size() < 2) return;
    const int width = image[0] + 1, height = image[1] + 1;
    const int shown = std::min(width, 80 - col + 1);
    if (shown <= 0) return;
    if (shown == width) {
        restoreTextRect(row, col, image);
        return;
    }
    TextImage part(static_cast<std::size_t>(2 * shown * height + 4), 0);
    part[0] = static_cast<std::uint8_t>(shown - 1);
    part[1] = image[1];
    for (int k = 0; k < height; ++k)
        std::copy_n(image.begin() + 2 + 2 * width * k, 2 * shown, part.begin() + 2 + 2 * shown * k);
    restoreTextRect(row, col, part);
}

}  // namespace

std::string_view titleGreeting() { return text(Text::titleGreeting); }

void buildDesktopImage() {
    desktopImage().assign(2 + 2 * 80 * 25 + 2, 0);
    desktopImage()[0] = 79;
    desktopImage()[1] = 24;
    for (std::size_t cell = 0; cell < 80 * 25; ++cell) {
        desktopImage()[2 + 2 * cell] = kDesktopCharacter;
        desktopImage()[3 + 2 * cell] = kDesktopAttribute;
    }
}

void loadSpriteStore() {
    setScreenMode(ScreenMode::graphics320x200);
    // Colour 0 is black already: nothing drawn from now on can be seen.
    for (int attribute = 1; attribute <= 15; ++attribute) setPaletteEntry(attribute, 0);
    for (const SpriteSlot& slot : spriteSlots) {
        std::int16_t iconStatus = 0;
        loadIconImage(dataFile(slot.extension), slot.x, slot.y, iconStatus);
    }
    for (std::size_t i = 0; i < spriteSlots.size(); ++i) {
        const SpriteSlot& slot = spriteSlots[i];
        captureImage(slot.x, slot.y, slot.right, slot.y + 31, spriteStore()[i]);
    }
}

void showTitlePicture() {
    setScreenMode(ScreenMode::graphics640x480);
    std::string name = dataFile(".OVL");
    std::int16_t xScale = -1, yScale = -1;
    loadGifImage(name, 2, 0, 1, 1, xScale, yScale);

    // kept on purpose: NOT-BUGS.md, «The title's two lines stand in white on black»
    locateCursor(28, 13);
    printText(titleGreeting(), true);
    locateCursor(29, 18);
    printText(kTitleDedication, false);
    // The pause polls the clock only; keys and timer events wait for its ends.
    serviceTraps();
    waitSeconds(3);
    serviceTraps();
    for (int line = 0; line < kTitleScrollLines; ++line) {
        printText("", true);
        // kept on purpose: NOT-BUGS.md, «The title's scroll and the curtain step frame by frame»
        frameStep();
    }
}

void playOpeningCurtain() {
    TextImage left, right;
    for (int i = 1; i <= kCurtainSteps; ++i) {
        if (!left.empty()) restoreTextRect(1, 1, left);
        // kept on purpose: NOT-BUGS.md, «The curtain's right part never wraps»
        if (!right.empty()) restoreClippedToColumn80(1, static_cast<std::int16_t>(i + 41), right);
        saveTextRect({1, 2, 25, static_cast<std::int16_t>(40 - i)}, left);
        saveTextRect({1, static_cast<std::int16_t>(i + 41), 25, 80}, right);
        desktopImage()[0] = static_cast<std::uint8_t>(2 * i);
        restoreTextRect(1, static_cast<std::int16_t>(40 - i), desktopImage());
        // In the window every step is a frame of its own.
        // kept on purpose: NOT-BUGS.md, «The title's scroll and the curtain step frame by frame»
        frameStep();
    }
    desktopImage()[0] = 79;
    restoreTextRect(1, 1, desktopImage());
}

}  // namespace zarvoni
