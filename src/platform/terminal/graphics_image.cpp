#include "platform/terminal/graphics_image.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/screen_image.h"

extern char** environ;

namespace tolvanek {
namespace {

ImageProtocol protocolOf(const ChafaTermInfo* info) {
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    return ImageProtocol::kitty;
  }
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return ImageProtocol::sixel;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) {
    return ImageProtocol::iterm2;
  }
  return ImageProtocol::none;
}

// The terminal's description as chafa knows it from the environment, completed with the
// sequences chafa uses where it knows nothing better.
ChafaTermInfo* detectedTermInfo() {
  ChafaTermDb* db = chafa_term_db_get_default();
  ChafaTermInfo* info = chafa_term_db_detect(db, environ);
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
  chafa_term_info_supplement(info, fallback);
  chafa_term_info_unref(fallback);
  return info;
}

}  // namespace

// Behind a multiplexer the answer would come from the multiplexer, not from the terminal.
bool worthAskingForSixels() {
  if (std::getenv("TMUX") || std::getenv("STY")) return false;
  const char* term = std::getenv("TERM");
  if (!term) return false;
  const std::string_view name = term;
  return name != "dumb" && name != "linux" && name.substr(0, 6) != "screen" &&
         name.substr(0, 4) != "tmux";
}

namespace {

struct CanvasDeleter {
  void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
};
struct ConfigDeleter {
  void operator()(ChafaCanvasConfig* config) const { chafa_canvas_config_unref(config); }
};
struct TermInfoDeleter {
  void operator()(ChafaTermInfo* info) const { chafa_term_info_unref(info); }
};

ChafaPixelMode pixelModeOf(ImageProtocol protocol) {
  switch (protocol) {
    case ImageProtocol::kitty:
      return CHAFA_PIXEL_MODE_KITTY;
    case ImageProtocol::iterm2:
      return CHAFA_PIXEL_MODE_ITERM2;
    default:
      return CHAFA_PIXEL_MODE_SIXELS;
  }
}

}  // namespace

bool answerOffersSixels(const std::string& answer) {
  // ESC [ ? Pp ; Pv ; ... c: the first number is the terminal class, the rest its features.
  if (answer.size() < 4 || answer.compare(0, 3, "\x1b[?") != 0 || answer.back() != 'c') {
    return false;
  }
  const std::string_view list(answer.data() + 3, answer.size() - 4);
  std::size_t start = list.find(';');
  while (start != std::string_view::npos) {
    const std::size_t end = list.find(';', start + 1);
    const std::string_view item = list.substr(
        start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1);
    if (item == "4") return true;
    start = end;
  }
  return false;
}

ImageProtocol imageProtocolFromEnvironment() {
  const std::unique_ptr<ChafaTermInfo, TermInfoDeleter> info(
      chafa_term_db_detect(chafa_term_db_get_default(), environ));
  return protocolOf(info.get());
}

namespace {

// The screen pixels that terminal pixel `t` of a cell `terminal` pixels across (or down)
// stands for, of the cell's `screen` ones: [first, last). Cells as large as the screen's or
// larger show each terminal pixel as the nearest screen pixel; smaller cells reduce the
// cell's pixels by a whole number or a fraction, every screen pixel in exactly one terminal
// pixel, so that no line of the drawing falls between two of them.
struct Span {
  int first;
  int last;
};
Span spanOf(int t, int terminal, int screen) {
  if (terminal >= screen) return {t * screen / terminal, t * screen / terminal + 1};
  // Screen pixel s lies in terminal pixel s * terminal / screen, rounded down.
  const auto firstIn = [&](int u) { return (u * screen + terminal - 1) / terminal; };
  return {firstIn(t), firstIn(t + 1)};
}

// The colour most of the cell's pixels have: the paper the cell's drawing stands on (the
// lowest colour number of those that tie).
std::uint8_t paperOf(const ScreenModel& screen, int row, int column) {
  std::array<int, 16> count{};
  for (int y = 0; y < kCellHeight; ++y) {
    const std::uint8_t* line =
        &screen.pixels[static_cast<std::size_t>((row - 1) * kCellHeight + y) * kGraphicsWidth +
                       static_cast<std::size_t>((column - 1) * kCellWidth)];
    for (int x = 0; x < kCellWidth; ++x) ++count[line[x] & 15];
  }
  return static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

// How far each colour stands out from `paper`: the square of their distance in red, green
// and blue.
std::array<int, 16> contrastWith(std::uint8_t paper) {
  std::array<int, 16> contrast{};
  for (std::size_t i = 0; i < contrast.size(); ++i) {
    const int red = kPalette[i].red - kPalette[paper].red;
    const int green = kPalette[i].green - kPalette[paper].green;
    const int blue = kPalette[i].blue - kPalette[paper].blue;
    contrast[i] = red * red + green * green + blue * blue;
  }
  return contrast;
}

// The cells as the terminal shows them, `cellWidth` x `cellHeight` terminal pixels a cell,
// one colour number a pixel. A terminal pixel that stands for several screen pixels takes the
// colour among them that stands out most from the cell's paper (the first of a tie, left to
// right and top to bottom), so that one-pixel lines and dots stay, and a white line beside a
// black one on blue stays white; each cell's terminal pixels depend on that cell alone.
std::vector<std::uint8_t> terminalPixelsOf(const ScreenModel& screen, const std::vector<int>& rows,
                                           int firstColumn, int columns, int cellWidth,
                                           int cellHeight) {
  const int width = columns * cellWidth;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * rows.size() *
                                static_cast<std::size_t>(cellHeight));
  std::vector<Span> across(static_cast<std::size_t>(cellWidth));
  for (int u = 0; u < cellWidth; ++u)
    across[static_cast<std::size_t>(u)] = spanOf(u, cellWidth, kCellWidth);
  std::vector<Span> down(static_cast<std::size_t>(cellHeight));
  for (int v = 0; v < cellHeight; ++v)
    down[static_cast<std::size_t>(v)] = spanOf(v, cellHeight, kCellHeight);
  if (cellWidth >= kCellWidth && cellHeight >= kCellHeight) {
    // Stretched: every terminal pixel one screen pixel, looked up row by row.
    std::vector<int> sourceX(static_cast<std::size_t>(width));
    for (int u = 0; u < width; ++u) {
      sourceX[static_cast<std::size_t>(u)] = (firstColumn - 1 + u / cellWidth) * kCellWidth +
                                             across[static_cast<std::size_t>(u % cellWidth)].first;
    }
    std::uint8_t* line = out.data();
    for (const int row : rows) {
      for (int v = 0; v < cellHeight; ++v, line += width) {
        const std::uint8_t* source =
            &screen.pixels[static_cast<std::size_t>((row - 1) * kCellHeight +
                                                    down[static_cast<std::size_t>(v)].first) *
                           kGraphicsWidth];
        for (int u = 0; u < width; ++u) line[u] = source[sourceX[static_cast<std::size_t>(u)]] & 15;
      }
    }
    return out;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int y0 = (rows[i] - 1) * kCellHeight;
    for (int c = 0; c < columns; ++c) {
      const int column = firstColumn + c;
      const std::array<int, 16> contrast = contrastWith(paperOf(screen, rows[i], column));
      const std::uint8_t* cell =
          &screen.pixels[static_cast<std::size_t>(y0) * kGraphicsWidth +
                         static_cast<std::size_t>((column - 1) * kCellWidth)];
      for (int v = 0; v < cellHeight; ++v) {
        std::uint8_t* line =
            &out[(i * static_cast<std::size_t>(cellHeight) + static_cast<std::size_t>(v)) *
                     static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(c * cellWidth)];
        const Span ys = down[static_cast<std::size_t>(v)];
        for (int u = 0; u < cellWidth; ++u) {
          const Span xs = across[static_cast<std::size_t>(u)];
          std::uint8_t colour = cell[ys.first * kGraphicsWidth + xs.first] & 15;
          for (int y = ys.first; y < ys.last; ++y) {
            for (int x = xs.first; x < xs.last; ++x) {
              const std::uint8_t here = cell[y * kGraphicsWidth + x] & 15;
              if (contrast[here] > contrast[colour]) colour = here;
            }
          }
          line[u] = colour;
        }
      }
    }
  }
  return out;
}

// A sixel picture of the cells, drawn by this program rather than by chafa, whose sixels
// blend colours across cell edges and stop at the last whole band of six rows: the 16
// colours as registers 0-15, every terminal pixel the colour terminalPixelsOf gives it.
std::string sixelsOf(const ScreenModel& screen, const std::vector<int>& rows, int firstColumn,
                     int columns, int cellWidth, int cellHeight) {
  const int width = columns * cellWidth;
  const int height = static_cast<int>(rows.size()) * cellHeight;
  const std::vector<std::uint8_t> pixels =
      terminalPixelsOf(screen, rows, firstColumn, columns, cellWidth, cellHeight);
  // Pixels that a picture leaves unset keep what the terminal showed there (P2 = 1).
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (int i = 0; i < 16; ++i) {
    const auto percent = [](int v) { return std::to_string((v * 100 + 127) / 255); };
    out += "#" + std::to_string(i) + ";2;" + percent(kPalette[i].red) + ";" +
           percent(kPalette[i].green) + ";" + percent(kPalette[i].blue);
  }
  // Each colour's sixels of the band, made in one pass over its six rows.
  const auto stride = static_cast<std::size_t>(width);
  std::vector<std::uint8_t> sixels(16 * stride);
  for (int band = 0; band * 6 < height; ++band) {
    std::fill(sixels.begin(), sixels.end(), 0);
    std::array<bool, 16> present{};
    for (int v = band * 6; v < std::min(height, band * 6 + 6); ++v) {
      const std::uint8_t* line = &pixels[static_cast<std::size_t>(v) * stride];
      const auto bit = static_cast<std::uint8_t>(1 << (v - band * 6));
      for (std::size_t u = 0; u < stride; ++u) {
        sixels[line[u] * stride + u] |= bit;
        present[line[u]] = true;
      }
    }
    bool first = true;
    for (int colour = 0; colour < 16; ++colour) {
      if (!present[static_cast<std::size_t>(colour)]) continue;
      const std::uint8_t* bits = &sixels[static_cast<std::size_t>(colour) * stride];
      out += first ? "#" : "$#";
      out += std::to_string(colour);
      first = false;
      // Runs of one sixel as a count and the sixel; the run of blanks at the end left off.
      int end = width;
      while (end > 0 && bits[end - 1] == 0) --end;
      for (int u = 0; u < end;) {
        int run = 1;
        while (u + run < end && bits[u + run] == bits[u]) ++run;
        const char sixel = static_cast<char>('?' + bits[u]);
        if (run > 3) {
          out += "!" + std::to_string(run) + sixel;
        } else {
          out.append(static_cast<std::size_t>(run), sixel);
        }
        u += run;
      }
    }
    out += "-";
  }
  out += "\x1b\\";
  return out;
}

// The cells' picture in the other protocols, through chafa.
std::string chafaPictureOf(const ScreenModel& screen, ImageProtocol protocol,
                           const std::vector<int>& rows, int firstColumn, int columns,
                           int cellWidth, int cellHeight) {
  IndexedImage image;
  if (cellWidth < kCellWidth || cellHeight < kCellHeight) {
    // Cells smaller than the screen's: reduced here as in a sixel picture, which chafa then
    // shows pixel for pixel; its own scaling would blur one-pixel lines away.
    image.width = columns * cellWidth;
    image.height = static_cast<int>(rows.size()) * cellHeight;
    image.pixels = terminalPixelsOf(screen, rows, firstColumn, columns, cellWidth, cellHeight);
  } else {
    image.width = columns * kCellWidth;
    image.height = static_cast<int>(rows.size()) * kCellHeight;
    for (const int row : rows) {
      for (int y = 0; y < kCellHeight; ++y) {
        const auto line = screen.pixels.begin() + ((row - 1) * kCellHeight + y) * kGraphicsWidth +
                          (firstColumn - 1) * kCellWidth;
        image.pixels.insert(image.pixels.end(), line, line + image.width);
      }
    }
  }
  const std::vector<std::uint8_t> rgb = toRgb(image);

  const std::unique_ptr<ChafaCanvasConfig, ConfigDeleter> config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), columns, static_cast<int>(rows.size()));
  chafa_canvas_config_set_cell_geometry(config.get(), cellWidth, cellHeight);
  chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_pixel_mode(config.get(), pixelModeOf(protocol));
  chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_NONE);
  const std::unique_ptr<ChafaCanvas, CanvasDeleter> canvas(chafa_canvas_new(config.get()));
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGB8, rgb.data(), image.width,
                               image.height, image.width * 3);
  const std::unique_ptr<ChafaTermInfo, TermInfoDeleter> info(detectedTermInfo());
  GString* printed = chafa_canvas_print(canvas.get(), info.get());
  std::string bytes(printed->str, printed->len);
  g_string_free(printed, TRUE);
  return bytes;
}

}  // namespace

std::string encodeGraphicsCells(const ScreenModel& screen, ImageProtocol protocol,
                                const std::vector<int>& rows, int firstColumn, int columns,
                                int cellWidth, int cellHeight) {
  if (protocol == ImageProtocol::sixel) {
    return sixelsOf(screen, rows, firstColumn, columns, cellWidth, cellHeight);
  }
  return chafaPictureOf(screen, protocol, rows, firstColumn, columns, cellWidth, cellHeight);
}

std::string encodeGraphicsImage(const ScreenModel& screen, ImageProtocol protocol, int columns,
                                const std::vector<int>& rows, int cellWidth, int cellHeight) {
  return encodeGraphicsCells(screen, protocol, rows, 1, columns, cellWidth, cellHeight);
}

CellBlock changedCells(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) {
  CellBlock block;
  if (before.size() != after.size()) return block;
  const std::size_t rows = after.size() / (static_cast<std::size_t>(kCellHeight) * kGraphicsWidth);
  std::size_t lastRow = 0;
  int lastColumn = 0;
  int firstColumn = kColumns + 1;
  bool any = false;
  for (std::size_t row = 0; row < rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      bool differs = false;
      for (int y = 0; y < kCellHeight && !differs; ++y) {
        const std::size_t at = (row * kCellHeight + static_cast<std::size_t>(y)) * kGraphicsWidth +
                               static_cast<std::size_t>((column - 1) * kCellWidth);
        differs = std::memcmp(&before[at], &after[at], kCellWidth) != 0;
      }
      if (!differs) continue;
      if (!any) block.firstRow = row;
      any = true;
      lastRow = row;
      firstColumn = std::min(firstColumn, column);
      lastColumn = std::max(lastColumn, column);
    }
  }
  if (!any) return block;
  block.rows = lastRow - block.firstRow + 1;
  block.firstColumn = firstColumn;
  block.columns = lastColumn - firstColumn + 1;
  return block;
}

}  // namespace tolvanek
