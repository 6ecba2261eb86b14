#include "apps/window/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvoni {

namespace {

// Each byte of a and b mixed as a × (256 − w) + b × w, over 256.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    if (w == 0 || a == b) return a;
    std::uint32_t v = 256 - w;
    std::uint32_t evens = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    std::uint32_t odds = ((((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    return evens | (odds << 8);
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::taps(int source, int target, bool smooth) {
    std::vector<Tap> map(static_cast<std::size_t>(std::max(target, 0)));
    if (source <= 0 || target <= 0) return map;
    // The whole factor that first reaches the target, then a smooth step to the target.
    int k = smooth ? 1 : std::max(1, (target + source - 1) / source);
    double enlarged = static_cast<double>(k) * source;
    for (int x = 0; x < target; ++x) {
        double p = (x + 0.5) * enlarged / target - 0.5;
        double i = std::floor(p);
        double f = p - i;
        auto clampIndex = [&](double e) { return static_cast<int>(std::clamp(e, 0.0, enlarged - 1)); };
        int a = clampIndex(i) / k, b = clampIndex(i + 1) / k;
        auto w = static_cast<std::uint32_t>(std::lround(f * 256));
        map[static_cast<std::size_t>(x)] = a == b || w == 0 ? Tap{a, a, 0} : w >= 256 ? Tap{b, b, 0} : Tap{a, b, w};
    }
    return map;
}

void SharpScaler::configure(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, bool smooth) {
    if (sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_ && targetWidth == this->targetWidth() &&
        targetHeight == this->targetHeight() && smooth == smooth_)
        return;
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    smooth_ = smooth;
    columns_ = taps(sourceWidth, targetWidth, smooth);
    rows_ = taps(sourceHeight, targetHeight, smooth);
}

SharpScaler::Span SharpScaler::reach(const std::vector<Tap>& map, Span source) {
    Span out{static_cast<int>(map.size()), 0};
    // The map rises monotonically: the first and the last tap touching the span.
    for (int i = 0; i < static_cast<int>(map.size()); ++i) {
        const Tap& t = map[static_cast<std::size_t>(i)];
        bool touches = (t.first >= source.first && t.first < source.end) ||
                       (t.weight != 0 && t.second >= source.first && t.second < source.end);
        if (!touches) continue;
        out.first = std::min(out.first, i);
        out.end = i + 1;
    }
    if (out.end <= out.first) return {0, 0};
    return out;
}

void SharpScaler::scaleRow(const std::uint32_t* sourceRow, Span x, std::vector<std::uint32_t>& out) const {
    out.resize(static_cast<std::size_t>(x.end - x.first));
    for (int i = x.first; i < x.end; ++i) {
        const Tap& t = columns_[static_cast<std::size_t>(i)];
        out[static_cast<std::size_t>(i - x.first)] = blend(sourceRow[t.first], sourceRow[t.second], t.weight);
    }
}

void SharpScaler::scale(const std::uint32_t* source, std::uint32_t* target, int targetPitch_px, Span x, Span y) {
    x.first = std::max(x.first, 0);
    x.end = std::min(x.end, targetWidth());
    y.first = std::max(y.first, 0);
    y.end = std::min(y.end, targetHeight());
    if (x.end <= x.first || y.end <= y.first) return;
    auto width = static_cast<std::size_t>(x.end - x.first);
    int upperRow = -1, lowerRow = -1;
    auto sourceRow = [&](int r) { return source + static_cast<std::ptrdiff_t>(r) * sourceWidth_; };
    for (int j = y.first; j < y.end; ++j) {
        const Tap& t = rows_[static_cast<std::size_t>(j)];
        // Rows come in order, so the two scaled source rows in hand are reused.
        if (t.first != upperRow) {
            if (t.first == lowerRow) {
                std::swap(upper_, lower_);
                std::swap(upperRow, lowerRow);
            } else {
                scaleRow(sourceRow(t.first), x, upper_);
                upperRow = t.first;
            }
        }
        std::uint32_t* out = target + static_cast<std::ptrdiff_t>(j) * targetPitch_px + x.first;
        if (t.weight == 0) {
            std::memcpy(out, upper_.data(), width * sizeof(std::uint32_t));
            continue;
        }
        if (t.second != lowerRow) {
            scaleRow(sourceRow(t.second), x, lower_);
            lowerRow = t.second;
        }
        for (std::size_t i = 0; i < width; ++i) out[i] = blend(upper_[i], lower_[i], t.weight);
    }
}

std::vector<std::uint8_t> atFourToThree(const std::vector<std::uint8_t>& rgb, int& width, int& height, bool smooth) {
    int w = std::max(width, (height * 4 + 2) / 3), h = std::max(height, (width * 3 + 2) / 4);
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<std::size_t>(width) * height * 3) return {};
    if (w == width && h == height) return rgb;
    std::vector<std::uint32_t> source(static_cast<std::size_t>(width) * height),
        target(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    SharpScaler scaler;
    scaler.configure(width, height, w, h, smooth);
    scaler.scale(source.data(), target.data(), w, {0, w}, {0, h});
    std::vector<std::uint8_t> out(target.size() * 3);
    for (std::size_t i = 0; i < target.size(); ++i) {
        out[3 * i] = static_cast<std::uint8_t>(target[i] >> 16);
        out[3 * i + 1] = static_cast<std::uint8_t>(target[i] >> 8);
        out[3 * i + 2] = static_cast<std::uint8_t>(target[i]);
    }
    width = w;
    height = h;
    return out;
}

}  // namespace zarvoni
