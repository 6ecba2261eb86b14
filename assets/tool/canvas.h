#pragma once

#include <cstdint>
#include <vector>

#include "indexed_image.h"

namespace assets {

// Drawing on a picture of colour numbers. Everything is clipped to the
// picture and uses only exact arithmetic, so the same description gives the
// same pixels on every machine. Rectangles and lines have inclusive corners.
struct Point {
    int x = 0;
    int y = 0;
};

void fillRect(IndexedImage& image, int x0, int y0, int x1, int y1, std::uint8_t colour);
void frameRect(IndexedImage& image, int x0, int y0, int x1, int y1, int thickness_px, std::uint8_t colour);
void fillRoundRect(IndexedImage& image, int x0, int y0, int x1, int y1, int radius_px, std::uint8_t colour);
void fillEllipse(IndexedImage& image, int cx, int cy, int rx, int ry, std::uint8_t colour);
void drawLine(IndexedImage& image, Point from, Point to, int thickness_px, std::uint8_t colour);
void fillPolygon(IndexedImage& image, const std::vector<Point>& corners, std::uint8_t colour);

// Checkerboard of two colours; seen from a distance it blends them.
void ditherRect(IndexedImage& image, int x0, int y0, int x1, int y1, std::uint8_t colour0, std::uint8_t colour1);

// Ordered-dither blend from `top` at y0 to `bottom` at y1.
void verticalGradient(IndexedImage& image, int x0, int y0, int x1, int y1, std::uint8_t top, std::uint8_t bottom);

// Wedges radiating from (cx, cy), alternating two colours; each wedge spans
// step_px along the border of the clip rectangle.
void sunburst(IndexedImage& image, Point centre, int step_px, std::uint8_t colour0, std::uint8_t colour1, int x0,
              int y0, int x1, int y1);

// A string of lamps along the outline of a rectangle, alternating colours,
// each with a small white glint.
void lampBorder(IndexedImage& image, int x0, int y0, int x1, int y1, int step_px, int radius_px, std::uint8_t colour0,
                std::uint8_t colour1, std::uint8_t glint);

// Copies `source` enlarged by `scale`; with `skipColour` >= 0 pixels of that
// colour leave the picture underneath.
void drawScaled(IndexedImage& image, const IndexedImage& source, int x, int y, int scale, int skipColour);

}  // namespace assets
