#include "platform/terminal/graphics_cells.h"

#include <chafa.h>

#include <array>
#include <memory>

#include "console/code_page_437.h"
#include "console/glyphs.h"
#include "platform/screen_image.h"

namespace tolvanek {
namespace {

int distance(gint packed, const Rgb& colour) {
  const int dr = ((packed >> 16) & 0xFF) - colour.red;
  const int dg = ((packed >> 8) & 0xFF) - colour.green;
  const int db = (packed & 0xFF) - colour.blue;
  return dr * dr + dg * dg + db * db;
}

// chafa mixes the colours of the pixels a symbol covers, so a one-pixel line comes out as a
// dim blend. A cell of the drawing holds mostly one colour (the paper) and some of another
// (the ink): each of chafa's two colours becomes whichever of those two it is nearer.
GraphicsCell exactColours(const ScreenModel& screen, int row, int column, char32_t symbol,
                          gint foreground, gint background) {
  std::array<int, 16> counts{};
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      ++counts[screen.pixel((column - 1) * kCellWidth + x, (row - 1) * kCellHeight + y)];
    }
  }
  std::uint8_t paper = 0;
  for (std::uint8_t i = 1; i < 16; ++i) {
    if (counts[i] > counts[paper]) paper = i;
  }
  std::optional<std::uint8_t> ink;
  for (std::uint8_t i = 0; i < 16; ++i) {
    if (i != paper && counts[i] > 0 && (!ink || counts[i] > counts[*ink])) ink = i;
  }
  if (!ink) return {U' ', paper, paper};
  if (foreground < 0 || background < 0) return {symbol, *ink, paper};
  const int inkAsForeground =
      distance(foreground, kPalette[*ink]) + distance(background, kPalette[paper]);
  const int inkAsBackground =
      distance(foreground, kPalette[paper]) + distance(background, kPalette[*ink]);
  if (inkAsForeground <= inkAsBackground) return {symbol, *ink, paper};
  return {symbol, paper, *ink};
}

struct CanvasDeleter {
  void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
};
struct ConfigDeleter {
  void operator()(ChafaCanvasConfig* config) const { chafa_canvas_config_unref(config); }
};
struct SymbolMapDeleter {
  void operator()(ChafaSymbolMap* map) const { chafa_symbol_map_unref(map); }
};

// The drawing rendered by chafa into 80 x 30 symbol cells.
std::unique_ptr<ChafaCanvas, CanvasDeleter> drawSymbols(const std::vector<std::uint8_t>& rgb) {
  std::unique_ptr<ChafaSymbolMap, SymbolMapDeleter> symbols(chafa_symbol_map_new());
  // Block elements and box-drawing lines: the symbols every terminal font has. A one-pixel
  // line of the drawing mostly finds its match among the eighth blocks and the thin lines.
  chafa_symbol_map_add_by_tags(
      symbols.get(), static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                                  CHAFA_SYMBOL_TAG_SPACE));
  std::unique_ptr<ChafaCanvasConfig, ConfigDeleter> config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), kColumns, kGraphicsRows);
  chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
  chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_work_factor(config.get(), 1.0f);
  std::unique_ptr<ChafaCanvas, CanvasDeleter> canvas(chafa_canvas_new(config.get()));
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGB8, rgb.data(), kGraphicsWidth,
                               kGraphicsHeight, kGraphicsWidth * 3);
  return canvas;
}

}  // namespace

std::optional<std::uint8_t> printedColourOf(const ScreenModel& screen, int row, int column) {
  const std::uint8_t code = screen.graphicsCode(row, column);
  if (code == 0) return std::nullopt;
  const Glyph& glyph = kGlyphs[code];
  std::optional<std::uint8_t> ink;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const std::uint8_t pixel =
          screen.pixel((column - 1) * kCellWidth + x, (row - 1) * kCellHeight + y);
      if (glyphInk(glyph, x, y)) {
        if (ink && *ink != pixel) return std::nullopt;
        ink = pixel;
      } else if (pixel != 0) {
        return std::nullopt;
      }
    }
  }
  return ink.value_or(0);
}

std::vector<GraphicsCell> graphicsCells(const ScreenModel& screen) {
  std::vector<GraphicsCell> cells(static_cast<std::size_t>(kColumns) * kGraphicsRows);
  const auto canvas = drawSymbols(toRgb(graphicsImage(screen)));
  for (int row = 1; row <= kGraphicsRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      GraphicsCell& cell = cells[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
      if (const auto ink = printedColourOf(screen, row, column)) {
        cell = {unicodeOf(screen.graphicsCode(row, column)), *ink, 0};
        continue;
      }
      gint foreground = 0;
      gint background = 0;
      chafa_canvas_get_colors_at(canvas.get(), column - 1, row - 1, &foreground, &background);
      const char32_t symbol = chafa_canvas_get_char_at(canvas.get(), column - 1, row - 1);
      cell = exactColours(screen, row, column, symbol, foreground, background);
    }
  }
  return cells;
}

}  // namespace tolvanek
