#include "gif_check.h"

#include <array>
#include <string>

#include "asset_error.h"

namespace assets {
namespace {

constexpr int pixelStackEntries = 1025;
constexpr int lzwTableEntries = 4097;

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::uint8_t byte() {
        if (pos_ >= bytes_.size()) {
            throw AssetError("title GIF check: file ends early");
        }
        return bytes_[pos_++];
    }
    int u16() {
        const int low = byte();
        return low | byte() << 8;
    }
    void skip(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            byte();
        }
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

AssetError failure(const std::string& what) { return AssetError("title GIF check: " + what); }

}  // namespace

void checkGameCanDecode(const std::vector<std::uint8_t>& gif, const IndexedImage& expected) {
    Reader in(gif);
    std::string signature;
    for (int i = 0; i < 6; ++i) {
        signature.push_back(static_cast<char>(in.byte()));
    }
    if (signature != "GIF87a") {
        throw failure("signature is not GIF87a");
    }
    in.u16();
    in.u16();
    const std::uint8_t flags = in.byte();
    in.byte();
    if (in.byte() != 0) {
        throw failure("pixel-aspect byte is not 0");
    }
    const int bitsPerPixel = (flags & 7) + 1;
    if (flags & 0x80) {
        in.skip(3u * (1u << bitsPerPixel));
    }
    for (;;) {
        const std::uint8_t introducer = in.byte();
        if (introducer == ',') {
            break;
        }
        if (introducer != '!') {
            throw failure("unexpected block introducer");
        }
        in.byte();
        for (std::uint8_t length = in.byte(); length != 0; length = in.byte()) {
            in.skip(length);
        }
    }
    const int left = in.u16();
    const int top = in.u16();
    const int width = in.u16();
    const int height = in.u16();
    if (left != 0 || top != 0 || width != expected.width_px || height != expected.height_px) {
        throw failure("image descriptor does not match the picture");
    }
    const std::uint8_t imageFlags = in.byte();
    if (imageFlags & 0x80) {
        throw failure("local colour table");
    }
    if (imageFlags & 0x40) {
        throw failure("interlaced image");
    }

    const int minCodeSize = in.byte();
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    const int firstFree = clearCode + 2;
    const int pixelMask = (1 << bitsPerPixel) - 1;
    std::array<int, lzwTableEntries> prefix{};
    std::array<int, lzwTableEntries> suffix{};
    std::array<int, pixelStackEntries> stack{};

    int subBlockLeft = 0;
    auto dataByte = [&]() -> std::uint32_t {
        if (subBlockLeft == 0) {
            subBlockLeft = in.byte();
            if (subBlockLeft == 0) {
                throw failure("image data ends before the end code");
            }
        }
        --subBlockLeft;
        return in.byte();
    };
    std::uint32_t bitBuffer = 0;
    int bitsHeld = 0;
    int codeSize = minCodeSize + 1;
    auto readCode = [&]() {
        while (bitsHeld < codeSize) {
            bitBuffer |= dataByte() << bitsHeld;
            bitsHeld += 8;
        }
        const int code = static_cast<int>(bitBuffer & ((1u << codeSize) - 1));
        bitBuffer >>= codeSize;
        bitsHeld -= codeSize;
        return code;
    };

    std::size_t pixelCount = 0;
    auto put = [&](int pixel) {
        if (pixelCount >= expected.pixels.size()) {
            throw failure("more pixels than the picture holds");
        }
        if (pixel != expected.pixels[pixelCount]) {
            throw failure("pixel " + std::to_string(pixelCount) + " decodes wrongly");
        }
        ++pixelCount;
    };

    int nextFree = firstFree;
    int oldCode = -1;
    int lastPixel = 0;
    for (;;) {
        const int code = readCode();
        if (code == endCode) {
            break;
        }
        if (code == clearCode) {
            codeSize = minCodeSize + 1;
            nextFree = firstFree;
            oldCode = readCode();
            lastPixel = oldCode & pixelMask;
            put(lastPixel);
            continue;
        }
        if (oldCode < 0) {
            throw failure("data does not start with a clear code");
        }
        int depth = 0;
        auto push = [&](int pixel) {
            if (depth >= pixelStackEntries) {
                throw failure("a code stands for more than 1,025 pixels");
            }
            stack[static_cast<std::size_t>(depth++)] = pixel;
        };
        int current = code;
        if (code >= nextFree) {
            if (code > nextFree) {
                throw failure("code beyond the next free table entry");
            }
            current = oldCode;
            push(lastPixel);
        }
        while (current > pixelMask) {
            push(suffix[static_cast<std::size_t>(current)]);
            current = prefix[static_cast<std::size_t>(current)];
        }
        lastPixel = current & pixelMask;
        push(lastPixel);
        while (depth > 0) {
            put(stack[static_cast<std::size_t>(--depth)]);
        }
        if (nextFree >= lzwTableEntries) {
            throw failure("LZW table grows past 4,096 without a clear code");
        }
        prefix[static_cast<std::size_t>(nextFree)] = oldCode;
        suffix[static_cast<std::size_t>(nextFree)] = lastPixel;
        ++nextFree;
        oldCode = code;
        if (nextFree >= (1 << codeSize) && codeSize < 12) {
            ++codeSize;
        }
    }
    if (pixelCount != expected.pixels.size()) {
        throw failure("fewer pixels than the picture holds");
    }
}

}  // namespace assets
