#include "tests/formats/gif_files.h"

#include <gif_lib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <random>
#include <stdexcept>

namespace zarvoni::testing {

namespace {

constexpr int kPassFirst[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

std::vector<std::uint8_t> randomColours(int bitsPerPixel, std::mt19937& rng) {
    std::vector<std::uint8_t> c(static_cast<std::size_t>(3 << bitsPerPixel));
    for (auto& v : c) v = static_cast<std::uint8_t>(rng());
    return c;
}

}  // namespace

IndexedPicture makePicture(int width, int height, int bitsPerPixel, PictureKind kind, unsigned seed) {
    std::mt19937 rng(seed);
    IndexedPicture p;
    p.width = width;
    p.height = height;
    p.bitsPerPixel = bitsPerPixel;
    p.colours = randomColours(bitsPerPixel, rng);
    p.pixels.assign(static_cast<std::size_t>(width * height), 0);
    const int colours = 1 << bitsPerPixel;
    auto set = [&](int x, int y, int v) {
        p.pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(v);
    };
    switch (kind) {
        case PictureKind::noise:
            for (auto& v : p.pixels) v = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(colours));
            break;
        case PictureKind::blocks: {
            for (int n = 0; n < 40; ++n) {
                int x0 = static_cast<int>(rng() % static_cast<unsigned>(width)),
                    y0 = static_cast<int>(rng() % static_cast<unsigned>(height));
                int w = 1 + static_cast<int>(rng() % static_cast<unsigned>(width)),
                    h = 1 + static_cast<int>(rng() % static_cast<unsigned>(height));
                int v = static_cast<int>(rng() % static_cast<unsigned>(colours));
                for (int y = y0; y < std::min(height, y0 + h); ++y)
                    for (int x = x0; x < std::min(width, x0 + w); ++x) set(x, y, v);
            }
            break;
        }
        case PictureKind::stripes:
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) set(x, y, ((x + 2 * y) / 3) % colours);
            break;
        case PictureKind::solid: {
            int v = static_cast<int>(rng() % static_cast<unsigned>(colours));
            for (auto& px : p.pixels) px = static_cast<std::uint8_t>(v);
            break;
        }
    }
    return p;
}

std::vector<int> storageRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kPassFirst[pass]; y < height; y += kPassStep[pass]) rows.push_back(y);
    return rows;
}

std::vector<std::uint8_t> pixelsInStorageOrder(const IndexedPicture& picture, bool interlaced) {
    std::vector<std::uint8_t> out;
    for (int y : storageRowOrder(picture.height, interlaced))
        out.insert(out.end(), picture.pixels.begin() + y * picture.width,
                   picture.pixels.begin() + (y + 1) * picture.width);
    return out;
}

void writeGiflibGif(const std::string& path, const IndexedPicture& picture, bool interlaced, int left, int top) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) throw std::runtime_error("giflib cannot create " + path);
    EGifSetGifVersion(gif, false);
    const int count = 1 << picture.bitsPerPixel;
    std::vector<GifColorType> colours(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        colours[static_cast<std::size_t>(i)] = {picture.colours[static_cast<std::size_t>(3 * i)],
                                                picture.colours[static_cast<std::size_t>(3 * i + 1)],
                                                picture.colours[static_cast<std::size_t>(3 * i + 2)]};
    ColorMapObject* map = GifMakeMapObject(count, colours.data());
    bool ok =
        EGifPutScreenDesc(gif, left + picture.width, top + picture.height, picture.bitsPerPixel, 0, map) == GIF_OK &&
        EGifPutImageDesc(gif, left, top, picture.width, picture.height, interlaced, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(picture.width));
    for (int y : storageRowOrder(picture.height, interlaced)) {
        if (!ok) break;
        for (int x = 0; x < picture.width; ++x) line[static_cast<std::size_t>(x)] = picture.at(x, y);
        ok = EGifPutLine(gif, line.data(), picture.width) == GIF_OK;
    }
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("giflib cannot write " + path);
}

IndexedPicture giflibDecode(const std::string& path) {
    IndexedPicture p;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return p;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
        const SavedImage& image = gif->SavedImages[0];
        p.width = image.ImageDesc.Width;
        p.height = image.ImageDesc.Height;
        p.pixels.assign(image.RasterBits, image.RasterBits + p.width * p.height);
        if (gif->SColorMap) {
            p.bitsPerPixel = gif->SColorMap->BitsPerPixel;
            for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
                const GifColorType& c = gif->SColorMap->Colors[i];
                p.colours.insert(p.colours.end(), {c.Red, c.Green, c.Blue});
            }
        }
    }
    DGifCloseFile(gif, &error);
    return p;
}

std::vector<std::pair<unsigned, int>> lzwCodes(const std::vector<std::uint8_t>& pixels, int minimumCodeSize,
                                               const LzwOptions& options) {
    const unsigned clear = 1u << minimumCodeSize, end = clear + 1;
    std::vector<std::pair<unsigned, int>> out;
    // The decoder's view: its code size and next free entry, which the encoder must follow.
    int size = minimumCodeSize + 1;
    unsigned next = clear + 2;
    bool fresh = true;
    std::unordered_map<std::uint32_t, unsigned> table;  // prefix code × 256 + pixel
    int sinceClear = 0;

    auto emitClear = [&] {
        out.emplace_back(clear, size);
        size = minimumCodeSize + 1;
        next = clear + 2;
        fresh = true;
        table.clear();
        sinceClear = 0;
    };
    auto emit = [&](unsigned code) {
        out.emplace_back(code, size);
        ++sinceClear;
        if (fresh) {
            fresh = false;
            return;
        }
        if (next < 4096) {
            ++next;
            if (next >= (1u << size) && size < 12) ++size;
        }
    };

    if (options.initialClear) emitClear();
    if (!pixels.empty()) {
        unsigned current = pixels[0];
        unsigned encoderNext = clear + 2;
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const std::uint8_t k = pixels[i];
            const std::uint32_t key = current * 256u + k;
            auto it = table.find(key);
            if (it != table.end()) {
                current = it->second;
                continue;
            }
            emit(current);
            if (encoderNext < 4096) {
                table[key] = encoderNext++;
            } else if (!options.deferredClear) {
                emitClear();
                encoderNext = clear + 2;
            }
            if (options.clearEveryCodes > 0 && sinceClear >= options.clearEveryCodes) {
                emitClear();
                encoderNext = clear + 2;
            }
            current = k;
        }
        emit(current);
    }
    if (options.endCode) out.emplace_back(end, size);
    return out;
}

std::vector<std::uint8_t> packCodes(const std::vector<std::pair<unsigned, int>>& codes) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t acc = 0;
    int bits = 0;
    for (auto [code, size] : codes) {
        acc |= code << bits;
        bits += size;
        while (bits >= 8) {
            bytes.push_back(static_cast<std::uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0) bytes.push_back(static_cast<std::uint8_t>(acc));
    return bytes;
}

std::vector<std::uint8_t> CraftedGif::bytes() const {
    std::vector<std::uint8_t> b(signature.begin(), signature.end());
    auto word = [&](int v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    word(screenWidth);
    word(screenHeight);
    b.push_back(static_cast<std::uint8_t>((globalTable ? 0x80 : 0) | ((bitsPerPixel - 1) << 4) | (bitsPerPixel - 1)));
    b.push_back(0);
    b.push_back(aspect);
    if (globalTable) b.insert(b.end(), colours.begin(), colours.end());
    b.insert(b.end(), beforeImage.begin(), beforeImage.end());
    b.push_back(',');
    word(left);
    word(top);
    word(width);
    word(height);
    b.push_back(imageFlags);
    b.push_back(minimumCodeSize);
    for (std::size_t i = 0; i < data.size(); i += 255) {
        std::size_t n = std::min<std::size_t>(255, data.size() - i);
        b.push_back(static_cast<std::uint8_t>(n));
        b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                 data.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    if (terminator) {
        b.push_back(0);
        b.push_back(';');
    }
    return b;
}

CraftedGif craftedFor(const IndexedPicture& picture, bool interlaced, const std::vector<std::uint8_t>& data) {
    CraftedGif g;
    g.screenWidth = picture.width;
    g.screenHeight = picture.height;
    g.bitsPerPixel = picture.bitsPerPixel;
    g.colours = picture.colours;
    g.width = picture.width;
    g.height = picture.height;
    g.imageFlags = interlaced ? 0x40 : 0;
    g.minimumCodeSize = static_cast<std::uint8_t>(std::max(2, picture.bitsPerPixel));
    g.data = data;
    return g;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace zarvoni::testing
