#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace assets {
namespace {

void order(int& a, int& b) {
    if (a > b) {
        std::swap(a, b);
    }
}

constexpr int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

void fillRect(IndexedImage& image, int x0, int y0, int x1, int y1, std::uint8_t colour) {
    order(x0, x1);
    order(y0, y1);
    for (int y = std::max(y0, 0); y <= std::min(y1, image.height_px - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, image.width_px - 1); ++x) {
            image.set(x, y, colour);
        }
    }
}

void frameRect(IndexedImage& image, int x0, int y0, int x1, int y1, int thickness_px, std::uint8_t colour) {
    order(x0, x1);
    order(y0, y1);
    const int t = thickness_px - 1;
    fillRect(image, x0, y0, x1, y0 + t, colour);
    fillRect(image, x0, y1 - t, x1, y1, colour);
    fillRect(image, x0, y0, x0 + t, y1, colour);
    fillRect(image, x1 - t, y0, x1, y1, colour);
}

void fillRoundRect(IndexedImage& image, int x0, int y0, int x1, int y1, int radius_px, std::uint8_t colour) {
    order(x0, x1);
    order(y0, y1);
    const int r = std::max(0, std::min({radius_px, (x1 - x0) / 2, (y1 - y0) / 2}));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const int cx = x < x0 + r ? x0 + r : (x > x1 - r ? x1 - r : x);
            const int cy = y < y0 + r ? y0 + r : (y > y1 - r ? y1 - r : y);
            const int dx = x - cx;
            const int dy = y - cy;
            if (dx * dx + dy * dy <= r * r + r) {
                image.set(x, y, colour);
            }
        }
    }
}

void fillEllipse(IndexedImage& image, int cx, int cy, int rx, int ry, std::uint8_t colour) {
    const long long rx2 = static_cast<long long>(rx) * rx;
    const long long ry2 = static_cast<long long>(ry) * ry;
    // The small bias rounds the outline like a hand-drawn circle instead of
    // leaving single pixels sticking out at the four extremes.
    const long long limit = rx2 * ry2 + (rx2 + ry2) / 2;
    for (int dy = -ry; dy <= ry; ++dy) {
        for (int dx = -rx; dx <= rx; ++dx) {
            if (dx * dx * ry2 + dy * dy * rx2 <= limit) {
                image.set(cx + dx, cy + dy, colour);
            }
        }
    }
}

void drawLine(IndexedImage& image, Point from, Point to, int thickness_px, std::uint8_t colour) {
    int x = from.x;
    int y = from.y;
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    int err = dx + dy;
    const int lo = -(thickness_px - 1) / 2;
    const int hi = thickness_px / 2;
    for (;;) {
        fillRect(image, x + lo, y + lo, x + hi, y + hi, colour);
        if (x == to.x && y == to.y) {
            break;
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void fillPolygon(IndexedImage& image, const std::vector<Point>& corners, std::uint8_t colour) {
    if (corners.size() < 3) {
        return;
    }
    int top = corners[0].y;
    int bottom = corners[0].y;
    for (const Point& p : corners) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    std::vector<double> crossings;
    for (int y = top; y < bottom; ++y) {
        // Even-odd rule, sampled at pixel centres. Only exactly rounded
        // operations are used, so every machine gets the same pixels.
        const double sampleY = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Point a = corners[i];
            const Point b = corners[(i + 1) % corners.size()];
            if ((a.y <= sampleY) == (b.y <= sampleY)) {
                continue;
            }
            crossings.push_back(a.x + (sampleY - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int first = static_cast<int>(std::ceil(crossings[i] - 0.5));
            const int last = static_cast<int>(std::ceil(crossings[i + 1] - 0.5)) - 1;
            for (int x = first; x <= last; ++x) {
                image.set(x, y, colour);
            }
        }
    }
}

void ditherRect(IndexedImage& image, int x0, int y0, int x1, int y1, std::uint8_t colour0, std::uint8_t colour1) {
    order(x0, x1);
    order(y0, y1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            image.set(x, y, ((x + y) & 1) ? colour1 : colour0);
        }
    }
}

void verticalGradient(IndexedImage& image, int x0, int y0, int x1, int y1, std::uint8_t top, std::uint8_t bottom) {
    order(x0, x1);
    order(y0, y1);
    const int span = std::max(1, y1 - y0);
    for (int y = y0; y <= y1; ++y) {
        const int level = (y - y0) * 16 / span;
        for (int x = x0; x <= x1; ++x) {
            image.set(x, y, bayer4[y & 3][x & 3] < level ? bottom : top);
        }
    }
}

void sunburst(IndexedImage& image, Point centre, int step_px, std::uint8_t colour0, std::uint8_t colour1, int x0,
              int y0, int x1, int y1) {
    order(x0, x1);
    order(y0, y1);
    const int w = x1 - x0;
    const int h = y1 - y0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const long long dx = x - centre.x;
            const long long dy = y - centre.y;
            if (dx == 0 && dy == 0) {
                image.set(x, y, colour0);
                continue;
            }
            // Where the ray through (x, y) leaves the rectangle, measured along
            // its border clockwise from the top-left corner.
            long long along = 0;
            const long long tx = dx > 0 ? x1 - centre.x : centre.x - x0;
            const long long ty = dy > 0 ? y1 - centre.y : centre.y - y0;
            if (std::abs(dy) * tx >= std::abs(dx) * ty) {
                const long long hit = centre.x + dx * ty / std::abs(dy);
                along = dy < 0 ? hit - x0 : w + h + (x1 - hit);
            } else {
                const long long hit = centre.y + dy * tx / std::abs(dx);
                along = dx > 0 ? w + (hit - y0) : 2LL * w + h + (y1 - hit);
            }
            image.set(x, y, (along / step_px) % 2 ? colour1 : colour0);
        }
    }
}

void lampBorder(IndexedImage& image, int x0, int y0, int x1, int y1, int step_px, int radius_px, std::uint8_t colour0,
                std::uint8_t colour1, std::uint8_t glint) {
    order(x0, x1);
    order(y0, y1);
    std::vector<Point> centres;
    for (int x = x0; x < x1; x += step_px) {
        centres.push_back({x, y0});
    }
    for (int y = y0; y < y1; y += step_px) {
        centres.push_back({x1, y});
    }
    for (int x = x1; x > x0; x -= step_px) {
        centres.push_back({x, y1});
    }
    for (int y = y1; y > y0; y -= step_px) {
        centres.push_back({x0, y});
    }
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const Point c = centres[i];
        fillEllipse(image, c.x, c.y, radius_px, radius_px, i % 2 ? colour1 : colour0);
        const int g = std::max(1, radius_px / 3);
        fillRect(image, c.x - g, c.y - g, c.x - g + (g > 1 ? 1 : 0), c.y - g + (g > 1 ? 1 : 0), glint);
    }
}

void drawScaled(IndexedImage& image, const IndexedImage& source, int x, int y, int scale, int skipColour) {
    for (int sy = 0; sy < source.height_px; ++sy) {
        for (int sx = 0; sx < source.width_px; ++sx) {
            const std::uint8_t c = source.at(sx, sy);
            if (c == skipColour) {
                continue;
            }
            fillRect(image, x + sx * scale, y + sy * scale, x + sx * scale + scale - 1, y + sy * scale + scale - 1, c);
        }
    }
}

}  // namespace assets
