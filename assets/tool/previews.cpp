#include "previews.h"

#include <string>

#include "asset_table.h"
#include "canvas.h"

namespace assets {

IndexedImage composeIconSheet(const IconArtSet& icons) {
    constexpr int gap_px = 3;
    constexpr int perRow = 9;
    constexpr int cell_px = iconSize_px + gap_px;
    constexpr std::uint8_t separator = 8;
    constexpr std::uint8_t dropped = 1;
    IndexedImage sheet(gap_px + perRow * cell_px, gap_px + 4 * cell_px, separator);
    for (int inverted = 0; inverted < 2; ++inverted) {
        for (const IconAsset& asset : iconAssets) {
            const IndexedImage& art = icons.find(asset.fileName)->second;
            const int left = gap_px + (asset.slot % perRow) * cell_px;
            const int top = gap_px + (inverted * 2 + asset.slot / perRow) * cell_px;
            for (int y = 0; y < iconSize_px; ++y) {
                for (int x = 0; x < iconSize_px; ++x) {
                    std::uint8_t c = art.at(x, y);
                    if (x >= asset.visibleWidth_px) {
                        c = dropped;
                    } else if (inverted) {
                        c = static_cast<std::uint8_t>(15 - c);
                    }
                    sheet.set(left + x, top + y, c);
                }
            }
        }
    }
    return sheet;
}

}  // namespace assets
