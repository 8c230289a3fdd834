// Reading back the sixel and kitty pictures the terminal front end sends, as the terminal
// would paint them, so that tests can compare pictures pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tolvanek::testing {

// A decoded picture, three bytes a pixel; colours as the picture gives them.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::array<std::uint8_t, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

inline int numberAt(const std::string& text, std::size_t& pos) {
  int value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos++] - '0');
  }
  return value;
}

// Decodes the sixel picture in `bytes` (ESC P ... q, colour registers in RGB percent,
// ESC \). Colours come back as percent of full, as the registers hold them.
inline Picture decodeSixels(const std::string& bytes) {
  Picture picture;
  std::size_t pos = bytes.find("\x1bP");
  EXPECT_NE(pos, std::string::npos) << "no sixel picture";
  if (pos == std::string::npos) return picture;
  pos = bytes.find('q', pos);
  std::vector<std::array<std::uint8_t, 3>> registers(256);
  int colour = 0;
  int x = 0;
  int band = 0;
  const auto plot = [&](int sixel, int count) {
    for (int i = 0; i < count; ++i, ++x) {
      for (int bit = 0; bit < 6; ++bit) {
        if (!(sixel & (1 << bit))) continue;
        const int y = band * 6 + bit;
        if (x >= picture.width || y >= picture.height) continue;
        const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
        std::copy(registers[colour].begin(), registers[colour].end(), picture.rgb.begin() + at);
      }
    }
  };
  for (++pos; pos < bytes.size() && bytes[pos] != '\x1b';) {
    const char c = bytes[pos++];
    if (c == '"') {  // raster attributes: aspect, aspect, width, height
      numberAt(bytes, pos);
      ++pos;
      numberAt(bytes, pos);
      ++pos;
      picture.width = numberAt(bytes, pos);
      ++pos;
      picture.height = numberAt(bytes, pos);
      picture.rgb.assign(static_cast<std::size_t>(picture.width) * picture.height * 3, 0);
    } else if (c == '#') {
      colour = numberAt(bytes, pos);
      if (pos < bytes.size() && bytes[pos] == ';') {
        ++pos;
        const int kind = numberAt(bytes, pos);
        std::array<int, 3> value{};
        for (int& v : value) {
          ++pos;
          v = numberAt(bytes, pos);
        }
        EXPECT_EQ(kind, 2) << "colour registers in RGB";
        registers[static_cast<std::size_t>(colour)] = {static_cast<std::uint8_t>(value[0]),
                                                       static_cast<std::uint8_t>(value[1]),
                                                       static_cast<std::uint8_t>(value[2])};
      }
    } else if (c == '!') {
      const int count = numberAt(bytes, pos);
      plot(bytes[pos++] - '?', count);
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else if (c >= '?' && c <= '~') {
      plot(c - '?', 1);
    }
  }
  return picture;
}

// Decodes the kitty picture in `bytes`: ESC _ G a=T,f=32,s=W,v=H,... ESC \ and then chunks
// of base64 RGBA pixels, each ESC _ G m=1;DATA ESC \ (m=0 on the last). Alpha is dropped.
inline Picture decodeKitty(const std::string& bytes) {
  Picture picture;
  std::string data;
  for (std::size_t pos = bytes.find("\x1b_G"); pos != std::string::npos;
       pos = bytes.find("\x1b_G", pos)) {
    pos += 3;
    const std::size_t end = bytes.find("\x1b\\", pos);
    const std::string command = bytes.substr(pos, end - pos);
    const std::size_t semicolon = command.find(';');
    const std::string keys = command.substr(0, semicolon);
    for (const char* key : {"s=", "v="}) {
      const std::size_t at = keys.find(key);
      if (at == std::string::npos) continue;
      std::size_t number = at + 2;
      (key[0] == 's' ? picture.width : picture.height) = numberAt(keys, number);
    }
    if (semicolon != std::string::npos) data += command.substr(semicolon + 1);
    pos = end;
  }
  std::vector<std::uint8_t> rgba;
  int bits = 0;
  int value = 0;
  for (const char c : data) {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* found = std::strchr(alphabet, c);
    if (c == '=') {  // each chunk ends its own base64 text
      bits = 0;
      value = 0;
    }
    if (c == '=' || found == nullptr) continue;
    value = (value << 6) | static_cast<int>(found - alphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      rgba.push_back(static_cast<std::uint8_t>((value >> bits) & 0xFF));
    }
  }
  EXPECT_EQ(rgba.size(), static_cast<std::size_t>(picture.width) * picture.height * 4)
      << "kitty picture of " << picture.width << " x " << picture.height;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    picture.rgb.insert(picture.rgb.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                       rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
  }
  return picture;
}

// Paints `piece` over `picture` with its top-left pixel at (x, y).
inline void paste(Picture& picture, const Picture& piece, int x, int y) {
  for (int row = 0; row < piece.height; ++row) {
    std::copy_n(
        piece.rgb.begin() + static_cast<std::ptrdiff_t>(row) * piece.width * 3, piece.width * 3,
        picture.rgb.begin() + (static_cast<std::ptrdiff_t>(y + row) * picture.width + x) * 3);
  }
}

}  // namespace tolvanek::testing
