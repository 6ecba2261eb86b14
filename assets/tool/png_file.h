#pragma once

#include <string>

#include "indexed_image.h"

namespace assets {

// Preview of a picture of colour numbers in the standard colours, each pixel
// enlarged to scale x scale.
void writePreviewPng(const std::string& path, const IndexedImage& picture, int scale);

}  // namespace assets
