#include "formats/gif_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "dos/dos_files.h"
#include "platform/run_state.h"
#include "platform/vga_ports.h"
#include "runtime/pc_access.h"
#include "runtime/traps.h"

namespace zarvoni {

namespace {

// ---- VGA registers ---------------------------------------------------------------------------

constexpr std::uint32_t kVideoSegment = 0xA0000;

void setMapMask(std::uint8_t planes) {
    outPort(vga_port::sequencerIndex, vga_register::mapMask);
    outPort(vga_port::sequencerData, planes);
}

void setBitMask(std::uint8_t bits) {
    outPort(vga_port::graphicsIndex, vga_register::bitMask);
    outPort(vga_port::graphicsData, bits);
}

// A segment offset wraps at 64 KB; so does every address the row writers form.
std::uint32_t videoAddress(std::int32_t offset) {
    return kVideoSegment + (static_cast<std::uint32_t>(offset) & 0xFFFF);
}

struct RowWriterSetting {
    RowLayout layout = RowLayout::linear256;
    std::int16_t bytesPerLine = 90;
};
RowWriterSetting& rowWriter() { return runState<RowWriterSetting>(); }

void writeLinear(const std::uint16_t* pixels, int x, int y, int count) {
    const std::int32_t start = y * 320 + x;
    for (int i = 0; i < count; ++i) pokeByte(videoAddress(start + i), static_cast<std::uint8_t>(pixels[i]));
}

void writePlanar256(const std::uint16_t* pixels, int x, int y, int count) {
    std::int32_t address = y * rowWriter().bytesPerLine + (x >> 2);
    int plane = x & 3;
    int remaining = count;
    for (int k = 0; k < 4 && remaining > 0; ++k) {
        setMapMask(static_cast<std::uint8_t>(1 << plane));
        const int n = (remaining + 3) / 4;
        for (int j = 0; j < n; ++j) pokeByte(videoAddress(address + j), static_cast<std::uint8_t>(pixels[k + 4 * j]));
        --remaining;
        if (++plane > 3) {
            plane = 0;
            ++address;
        }
    }
    setMapMask(0x0F);
}

// The four plane bytes of up to eight pixels, the first at bit position `firstBit` (7 is the
// leftmost pixel of a byte).
std::array<std::uint8_t, 4> planeBytes(const std::uint16_t* pixels, int firstBit, int n) {
    std::array<std::uint8_t, 4> planes{};
    for (int i = 0; i < n; ++i) {
        const unsigned v = pixels[i] & 15u, shift = static_cast<unsigned>(firstBit - i);
        for (std::size_t p = 0; p < 4; ++p)
            planes[p] = static_cast<std::uint8_t>(planes[p] | (((v >> p) & 1u) << shift));
    }
    return planes;
}

// The same for eight whole pixels at once: each pixel's four bits into a byte of its own, then
// for each plane the bit of every byte gathered by one multiplication (pixel 0 lands in bit 7;
// the partial products never meet, so nothing carries).
std::array<std::uint8_t, 4> planeBytes8(const std::uint16_t* pixels) {
    std::uint64_t lo = 0, hi = 0;
    std::memcpy(&lo, pixels, 8);
    std::memcpy(&hi, pixels + 4, 8);
    auto squeeze = [](std::uint64_t w) {
        w &= 0x000F000F000F000FULL;
        w = (w | (w >> 8)) & 0x0000FFFF0000FFFFULL;
        return (w | (w >> 16)) & 0xFFFFFFFFULL;
    };
    const std::uint64_t bytes = squeeze(lo) | (squeeze(hi) << 32);
    std::array<std::uint8_t, 4> planes{};
    for (unsigned p = 0; p < 4; ++p)
        planes[p] = static_cast<std::uint8_t>((((bytes >> p) & 0x0101010101010101ULL) * 0x8040201008040201ULL) >> 56);
    return planes;
}

// A byte shared with pixels already on the screen: reading it loads the latches, and the bit
// mask lets only our bits through, the rest come back from the latches.
void mergePartialByte(std::int32_t address, const std::uint16_t* pixels, int firstBit, int n) {
    const auto planes = planeBytes(pixels, firstBit, n);
    const std::uint8_t mask = static_cast<std::uint8_t>(((1u << n) - 1) << (firstBit - n + 1));
    const std::uint32_t at = videoAddress(address);
    peekByte(at);
    setBitMask(mask);
    for (int p = 0; p < 4; ++p) {
        setMapMask(static_cast<std::uint8_t>(1 << p));
        pokeByte(at, planes[static_cast<std::size_t>(p)]);
    }
}

void writePlanar16(const std::uint16_t* pixels, int x, int y, int count) {
    std::int32_t address = y * rowWriter().bytesPerLine + (x >> 3);
    const int lead = x & 7;
    if (lead != 0) {
        const int n = std::min(count, 8 - lead);
        mergePartialByte(address, pixels, 7 - lead, n);
        pixels += n;
        count -= n;
        ++address;
    }
    // Whole bytes plane by plane: one map-mask change a plane, not one a byte.
    constexpr int kBlockBytes = kGifScaledRowSize / 8;
    std::array<std::array<std::uint8_t, kBlockBytes>, 4> planes;
    if (count >= 8) setBitMask(0xFF);
    while (count >= 8) {
        const int whole = std::min(count / 8, kBlockBytes);
        for (int b = 0; b < whole; ++b) {
            const auto bytes = planeBytes8(pixels + 8 * b);
            for (std::size_t p = 0; p < 4; ++p) planes[p][static_cast<std::size_t>(b)] = bytes[p];
        }
        for (int p = 0; p < 4; ++p) {
            setMapMask(static_cast<std::uint8_t>(1 << p));
            const auto& plane = planes[static_cast<std::size_t>(p)];
            for (int b = 0; b < whole; ++b) pokeByte(videoAddress(address + b), plane[static_cast<std::size_t>(b)]);
        }
        pixels += 8 * whole;
        count -= 8 * whole;
        address += whole;
    }
    if (count > 0) mergePartialByte(address, pixels, 7, count);
    setMapMask(0x0F);
    setBitMask(0xFF);
}

// ---- the file ------------------------------------------------------------------------------

// The file in 10,000-byte chunks. Past the end of the file a chunk delivers nothing: the
// fetch reports that no byte came.
class GifInput {
public:
    explicit GifInput(const std::string& name) : file_(name) {}

    bool fetch(std::uint8_t& byte) {
        if (position_ == end_) {
            if (atEnd_) return false;
            chunk_ = file_.read(kGifChunkSize);
            position_ = 0;
            end_ = chunk_.size();
            if (end_ < static_cast<std::size_t>(kGifChunkSize)) atEnd_ = true;
            if (end_ == 0) return false;
        }
        byte = static_cast<std::uint8_t>(chunk_[position_++]);
        return true;
    }

    bool word(int& value) {
        std::uint8_t lo = 0, hi = 0;
        if (!fetch(lo) || !fetch(hi)) return false;
        value = lo | (hi << 8);
        return true;
    }

    bool bytes(std::uint8_t* out, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            if (!fetch(out[i])) return false;
        return true;
    }

private:
    ByteFile file_;
    std::string chunk_;
    std::size_t position_ = 0, end_ = 0;
    bool atEnd_ = false;
};

// ---- the decoder ---------------------------------------------------------------------------

// The byte pixels of the history into the 16-bit row (the two never overlap).
void widen(const std::uint8_t* __restrict from, std::uint16_t* __restrict to, int n) {
    for (int i = 0; i < n; ++i) to[i] = from[i];
}

constexpr int kTableSize = 4097;  // codes 0 to 4,096
constexpr int kMaxCodes = 4096;   // a 12-bit code names at most entry 4,095
// A string grows by one pixel an entry, so 4,096 entries hold none longer than this, with
// the one pixel a code not yet in the table adds.
// kept on purpose: NOT-BUGS.md, «The GIF decoder never writes past its buffers»
constexpr int kPixelStackSize = 4097;
constexpr int kMaxCodeSize = 12;
// Pixels kept since the last clear code for copying strings (4 MB; the title picture needs
// 300 KB of it).
constexpr std::uint32_t kHistorySize = 1u << 22;
constexpr std::array<int, 4> kPassRowStep = {8, 8, 4, 2};
constexpr std::array<int, 4> kPassFirstRow = {0, 4, 2, 1};

struct Decoder {
    // Placement, in 1/256 pixel where the name says ×256.
    std::int32_t screenWidth256 = 0, screenHeight256 = 0;
    std::int16_t screenHeight = 0;
    std::int32_t rowY = 0, imageTop = 0, bottomEdge = 0;
    int imageWidth = 0;
    int clipLeft = 0, visibleWidth = 0, startX = 0;
    std::int16_t xStep = 256, yScale = 256;
    bool interlaced = false;
    int pass = 0;
    std::array<std::int16_t, 4> passStep{};
    std::array<std::int32_t, 4> passStart{};
    bool decodeDone = false;

    int rowFill = 0;
    std::array<std::uint16_t, kGifRowBufferSize> gifRowBuffer{};
    std::array<std::uint16_t, kGifScaledRowSize> scaledRow{};

    // The string table. `length` counts the pixels the walk from an entry gives; `run` is
    // where in the history those pixels came out one after another, so that they can be
    // copied instead of walked.
    static constexpr std::uint32_t kNoRun = 0xFFFFFFFF;
    struct Entry {
        std::uint16_t prefixCode = 0;
        std::uint16_t suffixPixel = 0;
        std::uint16_t length = 0;
        std::uint32_t run = kNoRun;
    };
    std::array<Entry, kTableSize> table{};
    std::array<std::uint8_t, kPixelStackSize> pixelStack{};

    // Every pixel since the last clear code, in the order they came out; when it is full the
    // walk does the work alone.
    std::uint8_t* history = historyBuffer();
    std::uint32_t historyFill = 0;
    bool historyFull = false;

    static std::uint8_t* historyBuffer() {
        static const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kHistorySize]);
        return buffer.get();
    }

    void forgetHistory() {
        historyFill = 0;
        historyFull = false;
    }

    void putPixels(const std::uint8_t* pixels, int n) {
        for (int i = 0; i < n;) {
            const int k = std::min(n - i, imageWidth - rowFill);
            widen(pixels + i, gifRowBuffer.data() + rowFill, k);
            rowFill += k;
            i += k;
            if (rowFill == imageWidth) emitImageRow();
        }
    }

    struct Put {
        std::uint16_t first = 0;
        std::uint32_t start = kNoRun;  // in the history
    };

    // Puts the string of `code` into the row, then `tail` when there is one. Nothing when the
    // walk does not end where its length says (which only a damaged table could make).
    std::optional<Put> putString(unsigned code, unsigned pixelMask, std::optional<std::uint16_t> tail) {
        const Entry& e = table[code];
        const int chain = e.length;
        const int total = chain + (tail ? 1 : 0);
        if (chain < 1 || total > kPixelStackSize) return std::nullopt;
        const bool kept = !historyFull && historyFill + static_cast<std::uint32_t>(total) <= kHistorySize;
        std::uint8_t* out = kept ? history + historyFill : pixelStack.data();
        if (kept && e.run != kNoRun) {
            std::memmove(out, history + e.run, static_cast<std::size_t>(chain));
        } else {
            unsigned current = code;
            for (int i = chain - 1; i > 0; --i) {
                const Entry& link = table[current];
                out[i] = static_cast<std::uint8_t>(link.suffixPixel);
                current = link.prefixCode;
            }
            if (current > pixelMask) return std::nullopt;
            out[0] = static_cast<std::uint8_t>(current & pixelMask);
        }
        if (tail) out[chain] = static_cast<std::uint8_t>(*tail);
        const Put put{out[0], kept ? historyFill : kNoRun};
        if (kept) historyFill += static_cast<std::uint32_t>(total);
        else historyFull = true;
        putPixels(out, total);
        return put;
    }

    // A single pixel, as the first code after a clear gives.
    Put putRoot(std::uint16_t pixel) {
        const auto p = static_cast<std::uint8_t>(pixel);
        Put put{pixel, kNoRun};
        if (!historyFull && historyFill < kHistorySize) {
            put.start = historyFill;
            history[historyFill++] = p;
        } else {
            historyFull = true;
        }
        putPixels(&p, 1);
        return put;
    }

    void emitImageRow() {
        const int y1 = rowY / 256;
        const int y2 = (rowY + yScale) / 256;
        std::span<const std::uint16_t> source = gifRowBuffer;
        if (xStep != 256) {
            // A fresh row: what the resampler leaves unwritten reads as 0.
            const int written = resampleRow(gifRowBuffer, scaledRow, imageWidth, static_cast<std::uint16_t>(xStep));
            const int used = std::min(clipLeft + visibleWidth, kGifScaledRowSize);
            if (used > written) std::fill(scaledRow.begin() + written, scaledRow.begin() + used, 0);
            source = scaledRow;
        }
        for (int y = y1; y < y2; ++y)
            if (y >= 0 && y < screenHeight)
                writePixelRow(static_cast<std::int16_t>(clipLeft), source, static_cast<std::int16_t>(startX),
                              static_cast<std::int16_t>(y), static_cast<std::int16_t>(visibleWidth));
        rowFill = 0;
        if (!interlaced) {
            rowY += yScale;
            // kept on purpose: NOT-BUGS.md, «GIF rows past the picture's last row are drawn below it»
            if (rowY >= screenHeight256) decodeDone = true;
        } else {
            rowY += passStep[static_cast<std::size_t>(pass)];
            while (rowY > bottomEdge && pass < 3) {
                ++pass;
                rowY = passStart[static_cast<std::size_t>(pass)];
            }
            if (rowY > bottomEdge) decodeDone = true;
            if (pass == 3 && rowY >= screenHeight256) decodeDone = true;
        }
        // A boundary between the program's steps: latched keys and timer events run here.
        serviceTraps();
    }
};

// The compressed data: sub-blocks read inline, codes taken least significant bit first.
class CodeReader {
public:
    explicit CodeReader(GifInput& in) : in_(in) {}

    void setSize(int bits) {
        size_ = bits;
        mask_ = (1u << bits) - 1;
    }

    // The next code, or nothing when the file has run out.
    std::optional<unsigned> read() {
        if (held_ == 0) {
            if (!dataByte(last_)) return std::nullopt;
            held_ = 8;
        }
        std::uint32_t work = last_ >> (8 - held_);
        while (held_ < size_) {
            if (!dataByte(last_)) return std::nullopt;
            work |= static_cast<std::uint32_t>(last_) << held_;
            held_ += 8;
        }
        held_ -= size_;
        return work & mask_;
    }

private:
    // The counter starts at 1, so the first byte read is the first sub-block's length. It is
    // a 16-bit count: after a zero length it runs on until it wraps round to 0.
    bool dataByte(std::uint8_t& byte) {
        if (!in_.fetch(byte)) return false;
        if (--blockLeft_ == 0) {
            blockLeft_ = byte;
            if (!in_.fetch(byte)) return false;
        }
        return true;
    }

    GifInput& in_;
    std::uint16_t blockLeft_ = 1;
    std::uint8_t last_ = 0;
    int held_ = 0;
    int size_ = 0;
    std::uint32_t mask_ = 0;
};

// The result of a fit: the screen in 1/256 pixel over the image size, when it is a 16-bit
// value; otherwise no scale fits and the largest one is handed back.
// kept on purpose: NOT-BUGS.md, «A fit that cannot be had is out of range»
std::int16_t fitScale(std::int32_t screen256, int imageSize, bool& fits) {
    const std::int32_t scale = screen256 / imageSize;
    fits = scale <= 32767;
    return static_cast<std::int16_t>(std::min<std::int32_t>(scale, 32767));
}

bool hasDot(std::string_view name) { return name.find('.') != std::string_view::npos; }

// Runs the LZW stream into the decoder's rows. True when no bad code was met.
bool decodePixels(Decoder& d, GifInput& in, int minimumCodeSize, int bitsPerPixel) {
    const unsigned clearCode = 1u << minimumCodeSize;
    const unsigned endCode = clearCode + 1;
    const unsigned firstFree = clearCode + 2;
    const int startSize = minimumCodeSize + 1;
    // The roots of the table are the codes below the clear code; a colour table larger than
    // the code size names changes nothing about them.
    // kept on purpose: NOT-BUGS.md, «The GIF decoder's pixels are the codes below the clear code»
    const unsigned pixelMask = (1u << std::min(bitsPerPixel, minimumCodeSize)) - 1;

    CodeReader codes(in);
    int codeSize = startSize;
    unsigned codeLimit = 1u << codeSize;
    unsigned nextFree = firstFree;
    codes.setSize(codeSize);
    unsigned oldCode = 0;
    std::uint32_t oldStart = Decoder::kNoRun;
    std::uint16_t lastPixel = 0;
    // Codes up to the pixel mask are pixels; any other entry not yet written walks to pixel 0.
    for (unsigned c = 0; c < kTableSize; ++c) d.table[c].length = static_cast<std::uint16_t>(c <= pixelMask ? 1 : 2);
    // A stream may begin without a clear code; its first code is then taken as one after a
    // clear: output directly, no table entry.
    // kept on purpose: NOT-BUGS.md, «The GIF decoder ends with 5 where the data cannot go on»
    bool afterClear = true;

    while (!d.decodeDone) {
        const std::optional<unsigned> read = codes.read();
        // kept on purpose: NOT-BUGS.md, «The GIF decoder ends with 5 where the data cannot go on»
        if (!read) return false;
        const unsigned code = *read;
        if (code == endCode) break;
        if (code == clearCode) {
            codeSize = startSize;
            codeLimit = 1u << codeSize;
            nextFree = firstFree;
            codes.setSize(codeSize);
            d.forgetHistory();
            afterClear = true;
            continue;
        }
        if (afterClear) {
            // With an empty table only a pixel code can follow; anything else would make the
            // next entry point at itself or at a string that is not there.
            // kept on purpose: NOT-BUGS.md, «The GIF decoder ends with 5 where the data cannot go on»
            if (code >= firstFree) return false;
            oldCode = code;
            lastPixel = static_cast<std::uint16_t>(code & pixelMask);
            oldStart = d.putRoot(lastPixel).start;
            afterClear = false;
            continue;
        }
        // A code not in the table yet is the old string and its own first pixel again.
        const bool bad = code > nextFree;
        const std::optional<Decoder::Put> put =
            code >= nextFree ? d.putString(oldCode, pixelMask, lastPixel) : d.putString(code, pixelMask, std::nullopt);
        if (!put) return false;
        lastPixel = put->first;
        // A full table stays as it is until the next clear code (the deferred clear).
        // kept on purpose: NOT-BUGS.md, «The GIF decoder never writes past its buffers»
        if (nextFree < kMaxCodes) {
            Decoder::Entry& e = d.table[nextFree];
            e.prefixCode = static_cast<std::uint16_t>(oldCode);
            e.suffixPixel = lastPixel;
            const bool chained = nextFree > pixelMask;
            e.length = static_cast<std::uint16_t>(chained ? d.table[oldCode].length + 1 : 1);
            // The old string and this one's first pixel came out one after the other.
            e.run =
                chained && oldStart != Decoder::kNoRun && put->start != Decoder::kNoRun ? oldStart : Decoder::kNoRun;
            ++nextFree;
            if (nextFree >= codeLimit && codeSize < kMaxCodeSize) {
                ++codeSize;
                codeLimit <<= 1;
                codes.setSize(codeSize);
            }
        }
        oldCode = code;
        oldStart = put->start;
        if (bad) return false;
    }
    return true;
}

}  // namespace

// ---- row writers ---------------------------------------------------------------------------

void selectRowWriter(RowLayout layout) { rowWriter().layout = layout; }
void setBytesPerLine(std::int16_t bytes) { rowWriter().bytesPerLine = bytes; }
RowLayout selectedRowWriter() { return rowWriter().layout; }
std::int16_t bytesPerLineSetting() { return rowWriter().bytesPerLine; }

void writePixelRow(std::int16_t firstIndex, std::span<const std::uint16_t> row, std::int16_t x, std::int16_t y,
                   std::int16_t count) {
    if (firstIndex < 0 || static_cast<std::size_t>(firstIndex) >= row.size()) return;
    const int n = std::min<int>(count, static_cast<int>(row.size()) - firstIndex);
    if (n <= 0) return;
    const std::uint16_t* pixels = row.data() + firstIndex;
    switch (rowWriter().layout) {
        case RowLayout::linear256: writeLinear(pixels, x, y, n); break;
        case RowLayout::planar256: writePlanar256(pixels, x, y, n); break;
        case RowLayout::planar16: writePlanar16(pixels, x, y, n); break;
    }
}

int resampleRow(std::span<const std::uint16_t> source, std::span<std::uint16_t> target, int sourceCount,
                std::uint16_t step) {
    const unsigned whole = step >> 8, fraction = step & 0xFF;
    const int available = std::min<int>(sourceCount, static_cast<int>(source.size()));
    unsigned accumulator = 0;
    int from = 0, written = 0;
    while (from < available && static_cast<std::size_t>(written) < target.size()) {
        target[static_cast<std::size_t>(written++)] = source[static_cast<std::size_t>(from)] & 0xFF;
        accumulator += fraction;
        from += static_cast<int>(whole + (accumulator >> 8));
        accumulator &= 0xFF;
    }
    return written;
}

// ---- palette -------------------------------------------------------------------------------

void loadPalette(std::span<const std::uint8_t> colourTable, int count, bool useDac) {
    count = std::clamp(count, 0, static_cast<int>(colourTable.size() / 3));
    if (useDac) {
        outPort(vga_port::dacReadIndex, 0);
        outPort(vga_port::dacWriteIndex, 0);
        for (int i = 0; i < 3 * count; ++i)
            outPort(vga_port::dacData, static_cast<std::uint8_t>(colourTable[static_cast<std::size_t>(i)] >> 2));
        return;
    }
    for (int i = 0; i < count; ++i) {
        const std::uint8_t r = colourTable[static_cast<std::size_t>(3 * i)];
        const std::uint8_t g = colourTable[static_cast<std::size_t>(3 * i + 1)];
        const std::uint8_t b = colourTable[static_cast<std::size_t>(3 * i + 2)];
        // rgbRGB: the top bit of each component is the strong one, the next the weak one.
        std::uint8_t value = 0;
        if (r & 0x80) value |= 0x04;
        if (r & 0x40) value |= 0x20;
        if (g & 0x80) value |= 0x02;
        if (g & 0x40) value |= 0x10;
        if (b & 0x80) value |= 0x01;
        if (b & 0x40) value |= 0x08;
        Registers regs;
        regs.ax = 0x1000;
        regs.bx = static_cast<std::uint16_t>((value << 8) | (i & 0xFF));
        callInterrupt(0x10, regs);
    }
}

// ---- the decode ----------------------------------------------------------------------------

namespace {

// The image descriptor's place and size, with the scales (256ths of a screen pixel per image
// pixel, -1: the largest that fits) and the offsets: where the decoder draws the image and
// what of it is seen. Nothing when it is placed; else why it is refused.
std::optional<GifResult> placeImage(Decoder& d, GifInput& in, const GifScreenLayout& layout, std::int16_t xOffset,
                                    std::int16_t yOffset, std::int16_t& xScale, std::int16_t& yScale) {
    int left = 0, top = 0, width = 0, height = 0;
    if (!in.word(left) || !in.word(top) || !in.word(width) || !in.word(height)) return GifResult::notAccepted;
    std::int32_t imageLeft = left * 256;
    d.imageTop = top * 256;
    d.imageWidth = width;
    bool fits = true;
    if (xScale == -1) {
        // kept on purpose: NOT-BUGS.md, «A fit that cannot be had is out of range»
        if (width == 0) return GifResult::outOfRange;
        bool ok = true;
        xScale = fitScale(d.screenWidth256, width, ok);
        fits = fits && ok;
    }
    if (yScale == -1) {
        if (height == 0) return GifResult::outOfRange;
        bool ok = true;
        yScale = fitScale(d.screenHeight256, height, ok);
        fits = fits && ok;
    }
    std::int32_t scaledWidth = xScale * width;
    const std::int32_t scaledHeight = yScale * height;
    if (!fits || xScale < 2 || yScale < 1 || scaledWidth > 0x80000 || yScale > 4095) return GifResult::outOfRange;

    imageLeft += xOffset * 256;
    d.imageTop += yOffset * 256;
    if (imageLeft < 0) {
        d.clipLeft = -imageLeft / 256;
        scaledWidth += imageLeft;
        imageLeft = 0;
    }
    const std::int32_t rightEnd = imageLeft + scaledWidth - 256;
    d.bottomEdge = d.imageTop + scaledHeight - 256;
    d.visibleWidth = scaledWidth / 256;
    if (imageLeft + (d.visibleWidth - 1) * 256 >= d.screenWidth256)
        d.visibleWidth = (d.screenWidth256 - imageLeft) / 256;
    if (!(imageLeft < d.screenWidth256 && d.imageTop < d.screenHeight256 && rightEnd >= 0 && d.bottomEdge >= 0 &&
          d.visibleWidth != 0))
        return GifResult::outOfRange;

    d.xStep = static_cast<std::int16_t>(65536 / xScale);
    d.yScale = yScale;
    d.startX = imageLeft / 256;
    d.screenHeight = static_cast<std::int16_t>(layout.height_px);
    for (std::size_t p = 0; p < 4; ++p) {
        d.passStep[p] = static_cast<std::int16_t>(yScale * kPassRowStep[p]);
        d.passStart[p] = d.imageTop + yScale * kPassFirstRow[p];
    }
    return std::nullopt;
}

}  // namespace

GifResult loadGifImage(std::string& fileName, std::int16_t screenMode, std::int16_t paletteTiming, std::int16_t xOffset,
                       std::int16_t yOffset, std::int16_t& xScale, std::int16_t& yScale) {
    if (!hasDot(fileName)) fileName += ".GIF";
    // Opening it once first makes a missing file the system's file-not-found error.
    { ByteFile probe(fileName); }
    GifInput in(fileName);

    std::array<std::uint8_t, 6> signature{};
    if (!in.bytes(signature.data(), signature.size())) return GifResult::notAccepted;
    if (std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()) != "GIF87a")
        return GifResult::notAccepted;
    int screenW = 0, screenH = 0;
    std::uint8_t flags = 0, background = 0, aspect = 0;
    if (!in.word(screenW) || !in.word(screenH) || !in.fetch(flags) || !in.fetch(background) || !in.fetch(aspect))
        return GifResult::notAccepted;
    if (aspect != 0) return GifResult::notAccepted;
    const int bitsPerPixel = (flags & 7) + 1;
    const bool globalTable = (flags & 0x80) != 0;
    const int colourCount = 1 << bitsPerPixel;

    if (screenMode < 0 || screenMode >= static_cast<int>(gifScreenMode.size())) return GifResult::outOfRange;
    const GifScreenLayout& layout = gifScreenMode[static_cast<std::size_t>(screenMode)];
    selectRowWriter(layout.layout);
    if (screenMode >= 1) setBytesPerLine(static_cast<std::int16_t>(layout.bytesPerLine));

    auto decoder = std::make_unique<Decoder>();
    Decoder& d = *decoder;
    d.screenWidth256 = layout.width_px * 256;
    d.screenHeight256 = layout.height_px * 256;

    std::array<std::uint8_t, 3 * 256> colours{};
    const std::span<const std::uint8_t> table(colours.data(), static_cast<std::size_t>(3 * colourCount));
    if (globalTable) {
        if (paletteTiming != 0) loadPalette(table, colourCount, layout.paletteThroughDac);
        if (!in.bytes(colours.data(), table.size())) return GifResult::notAccepted;
        if (paletteTiming == 0) loadPalette(table, colourCount, layout.paletteThroughDac);
    }

    for (;;) {
        std::uint8_t introducer = 0;
        if (!in.fetch(introducer)) return GifResult::notAccepted;
        if (introducer == ',') break;
        if (introducer != '!') return GifResult::notAccepted;
        std::uint8_t label = 0, length = 0;
        if (!in.fetch(label)) return GifResult::notAccepted;
        for (;;) {
            if (!in.fetch(length)) return GifResult::notAccepted;
            if (length == 0) break;
            std::uint8_t skipped = 0;
            for (int i = 0; i < length; ++i)
                if (!in.fetch(skipped)) return GifResult::notAccepted;
        }
    }

    if (std::optional<GifResult> refused = placeImage(d, in, layout, xOffset, yOffset, xScale, yScale)) return *refused;
    const int width = d.imageWidth;

    std::uint8_t imageFlags = 0;
    if (!in.fetch(imageFlags)) return GifResult::notAccepted;
    if (imageFlags & 0x80) return GifResult::notAccepted;
    d.interlaced = (imageFlags & 0x40) != 0;
    d.pass = 0;

    std::uint8_t minimumCodeSize = 0;
    if (!in.fetch(minimumCodeSize)) return GifResult::badCode;
    // Code sizes outside 2..12 bits and rows longer than the row buffer cannot be decoded.
    // kept on purpose: NOT-BUGS.md, «The GIF decoder never writes past its buffers»
    if (minimumCodeSize < 1 || minimumCodeSize > 11 || width < 1 || width > kGifRowBufferSize)
        return GifResult::badCode;
    d.rowY = d.imageTop;

    if (!decodePixels(d, in, minimumCodeSize, bitsPerPixel)) return GifResult::badCode;
    if (paletteTiming == 1 && globalTable) loadPalette(table, colourCount, layout.paletteThroughDac);
    return GifResult::drawn;
}

}  // namespace zarvoni
