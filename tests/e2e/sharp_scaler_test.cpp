// The window's software scaling: crisp at whole factors, blended only between two source
// pixels elsewhere, and a changed rectangle redrawn alone gives the same picture as a full
// redraw.
#include "apps/window/sharp_scaler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zarvoni {
namespace {

std::vector<std::uint32_t> noise(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
    for (auto& v : p) v = random() & 0x00FFFFFFu;
    return p;
}

std::vector<std::uint32_t> scaleAll(SharpScaler& s, const std::vector<std::uint32_t>& source) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(s.targetWidth()) * s.targetHeight(), 0xDEADBEEF);
    s.scale(source.data(), out.data(), s.targetWidth(), {0, s.targetWidth()}, {0, s.targetHeight()});
    return out;
}

TEST(SharpScaler, AWholeFactorCopiesEachSourcePixelIntoItsBlock) {
    const struct {
        int sw, sh, k;
    } cases[] = {{720, 400, 1}, {720, 400, 2}, {640, 480, 2}, {640, 480, 3}, {320, 200, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh << " times " << c.k);
        SharpScaler s;
        s.configure(c.sw, c.sh, c.sw * c.k, c.sh * c.k);
        auto source = noise(c.sw, c.sh, 1);
        auto out = scaleAll(s, source);
        int wrong = 0;
        for (int y = 0; y < c.sh * c.k; ++y)
            for (int x = 0; x < c.sw * c.k; ++x)
                wrong += out[static_cast<std::size_t>(y) * c.sw * c.k + x] !=
                         source[static_cast<std::size_t>(y / c.k) * c.sw + x / c.k];
        EXPECT_EQ(wrong, 0);
    }
}

TEST(SharpScaler, AtAnyOtherSizeOnlyTheSeamsBetweenTwoSourcePixelsAreBlended) {
    // Vertical stripes of two colours, one source pixel each: every target pixel is one of
    // them, or a blend of the two at a seam; crisp pixels outnumber the blended ones where
    // the picture is enlarged well beyond twice.
    const struct {
        int sw, sh, tw, th;
        bool mostlyCrisp;
    } cases[] = {{720, 400, 960, 720, false},  {640, 480, 960, 720, false},  {720, 400, 1000, 750, false},
                 {640, 480, 2000, 1500, true}, {720, 400, 2400, 1800, true}, {720, 400, 640, 480, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh << " to " << c.tw << "x" << c.th);
        SharpScaler s;
        s.configure(c.sw, c.sh, c.tw, c.th);
        std::vector<std::uint32_t> source(static_cast<std::size_t>(c.sw) * c.sh);
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x)
                source[static_cast<std::size_t>(y) * c.sw + x] = x % 2 ? 0x00FF8000u : 0x000040FFu;
        auto out = scaleAll(s, source);
        int crisp = 0, blended = 0, outside = 0;
        for (std::uint32_t v : out) {
            if (v == 0x00FF8000u || v == 0x000040FFu) ++crisp;
            else {
                ++blended;
                std::uint32_t r = v >> 16 & 0xFF, g = v >> 8 & 0xFF, b = v & 0xFF;
                // Between the two colours in every channel, and the same mix in each.
                outside += !(g >= 0x40 && g <= 0x80) || (v >> 24) != 0 || r + b < 0xFE || r + b > 0x100;
            }
        }
        EXPECT_EQ(outside, 0);
        if (c.mostlyCrisp) {
            EXPECT_GT(crisp, 2 * blended);
        }
    }
}

TEST(SharpScaler, AScreenshotIsTheScreenAtFourToThree) {
    const struct {
        int w, h, shotW, shotH;
    } cases[] = {
        {720, 400, 720, 540}, {640, 480, 640, 480}, {640, 350, 640, 480}, {640, 200, 640, 480}, {360, 400, 534, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        // Rows of white and black, one source row each: stretched as the window stretches
        // them, crisp rows of both and blends between, as bright on the whole as the screen.
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(c.w) * c.h * 3);
        for (int y = 0; y < c.h; ++y)
            std::fill_n(rgb.begin() + static_cast<std::ptrdiff_t>(y) * c.w * 3, c.w * 3, y % 2 ? 0 : 255);
        int w = c.w, h = c.h;
        std::vector<std::uint8_t> shot = atFourToThree(rgb, w, h, false);
        EXPECT_EQ(w, c.shotW);
        EXPECT_EQ(h, c.shotH);
        ASSERT_EQ(shot.size(), static_cast<std::size_t>(w) * h * 3);
        if (w == c.w && h == c.h) {
            EXPECT_EQ(shot, rgb);
            continue;
        }
        int white = 0, black = 0;
        long sum = 0;
        for (int y = 0; y < h; ++y) {
            std::uint8_t v = shot[static_cast<std::size_t>(y) * w * 3 + static_cast<std::size_t>(w / 2) * 3];
            white += v == 255;
            black += v == 0;
            sum += v;
        }
        EXPECT_GE(white, c.h / 3);
        EXPECT_GE(black, c.h / 3);
        EXPECT_NEAR(static_cast<double>(sum) / h, 127.5, 4.0);
    }
    int w = 0, h = 0;
    EXPECT_TRUE(atFourToThree({}, w, h, false).empty());
}

TEST(SharpScaler, ARedrawnRectangleGivesTheSamePictureAsAFullRedraw) {
    // clang-format off
    const struct {
        int sw, sh, tw, th;
        int x0, y0, x1, y1;  // the changed source rectangle
    } cases[] = {
        {720, 400, 960, 720, 369, 208, 378, 224},  // a blinking cursor's cell
        {720, 400, 1920, 1080, 0, 0, 1, 1},        // the first pixel
        {640, 480, 1000, 750, 639, 479, 640, 480},  // the last
        {640, 480, 960, 720, 110, 300, 210, 332},   // a lamp
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.sw << "x" << c.sh << " to " << c.tw << "x" << c.th << ", " << c.x0 << "," << c.y0);
        SharpScaler s;
        s.configure(c.sw, c.sh, c.tw, c.th);
        auto before = noise(c.sw, c.sh, 2), after = before;
        auto changed = noise(c.sw, c.sh, 3);
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x)
                after[static_cast<std::size_t>(y) * c.sw + x] = changed[static_cast<std::size_t>(y) * c.sw + x];
        auto shown = scaleAll(s, before);
        SharpScaler::Span xs = s.targetColumns({c.x0, c.x1}), ys = s.targetRows({c.y0, c.y1});
        EXPECT_LT(static_cast<double>(xs.end - xs.first) * (ys.end - ys.first), 0.2 * c.tw * c.th);
        s.scale(after.data(), shown.data(), c.tw, xs, ys);
        EXPECT_TRUE(shown == scaleAll(s, after));
    }
}

}  // namespace
}  // namespace zarvoni
