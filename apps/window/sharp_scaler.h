// Sharp scaling in software: the emulated screen enlarged by whole factors without smoothing
// and then brought to the target size smoothly, in one pass, so cells stay crisp and evenly
// sized at any window size. Only the pixels between two enlarged source pixels are blended;
// at a whole-number scale the result is a plain copy of each source pixel.
//
// Works on 32-bit pixels with 8-bit channels in any byte order (each byte is blended on its
// own), so it writes straight into a window's surface; and on any rectangle of the target,
// so a change to a few cells costs only those cells' pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace zarvoni {

class SharpScaler {
public:
    // Sets the sizes; does nothing when they are the ones set already. smooth: no whole-
    // factor step, every target pixel a blend of its two nearest source pixels.
    void configure(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, bool smooth = false);
    int targetWidth() const { return static_cast<int>(columns_.size()); }
    int targetHeight() const { return static_cast<int>(rows_.size()); }

    struct Span {
        int first = 0, end = 0;  // [first, end)
    };
    // The target columns (rows) whose pixels come from source columns (rows) in span.
    Span targetColumns(Span source) const { return reach(columns_, source); }
    Span targetRows(Span source) const { return reach(rows_, source); }

    // Writes the target pixels of [x.first, x.end) × [y.first, y.end) to target (whose rows
    // are targetPitch_px pixels apart, starting at the target's top left) from source
    // (sourceWidth × sourceHeight, rows packed).
    void scale(const std::uint32_t* source, std::uint32_t* target, int targetPitch_px, Span x, Span y);

private:
    struct Tap {
        int first = 0, second = 0;  // source indexes
        std::uint32_t weight = 0;   // of the second, 0..256
    };
    static std::vector<Tap> taps(int source, int target, bool smooth);
    static Span reach(const std::vector<Tap>& map, Span source);
    void scaleRow(const std::uint32_t* sourceRow, Span x, std::vector<std::uint32_t>& out) const;

    int sourceWidth_ = 0, sourceHeight_ = 0;
    bool smooth_ = false;
    std::vector<Tap> columns_, rows_;
    std::vector<std::uint32_t> upper_, lower_;  // horizontally scaled source rows
};

// The picture at the 4:3 a screen shows it at, scaled as the window scales it: the longer
// side kept and the other stretched (720 × 400 becomes 720 × 540; 640 × 480 stays as it is).
// RGB bytes in and out; width and height become the result's.
std::vector<std::uint8_t> atFourToThree(const std::vector<std::uint8_t>& rgb, int& width, int& height, bool smooth);

}  // namespace zarvoni
