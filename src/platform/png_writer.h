// Writes an indexed screen image as a PNG file with the 16-colour palette.
#pragma once

#include <filesystem>

#include "platform/screen_image.h"

namespace tolvanek {

// Throws std::runtime_error when the file cannot be written.
void writePng(const std::filesystem::path& path, const IndexedImage& image);

}  // namespace tolvanek
