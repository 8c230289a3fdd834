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

// A sixel picture of the cells, drawn by this program rather than by chafa, whose sixels
// blend colours across cell edges and stop at the last whole band of six rows: the 16
// colours as registers 0-15, every terminal pixel the colour of the screen pixel it stands
// for within its own cell.
std::string sixelsOf(const ScreenModel& screen, const std::vector<int>& rows, int firstColumn,
                     int columns, int cellWidth, int cellHeight) {
  const int width = columns * cellWidth;
  const int height = static_cast<int>(rows.size()) * cellHeight;
  // The screen pixel behind each terminal pixel column, and each terminal pixel row.
  std::vector<int> sourceX(static_cast<std::size_t>(width));
  for (int u = 0; u < width; ++u) {
    sourceX[static_cast<std::size_t>(u)] =
        (firstColumn - 1 + u / cellWidth) * kCellWidth + (u % cellWidth) * kCellWidth / cellWidth;
  }
  std::vector<int> sourceY(static_cast<std::size_t>(height));
  for (int v = 0; v < height; ++v) {
    sourceY[static_cast<std::size_t>(v)] =
        (rows[static_cast<std::size_t>(v / cellHeight)] - 1) * kCellHeight +
        (v % cellHeight) * kCellHeight / cellHeight;
  }
  // Pixels that a picture leaves unset keep what the terminal showed there (P2 = 1).
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (int i = 0; i < 16; ++i) {
    const auto percent = [](int v) { return std::to_string((v * 100 + 127) / 255); };
    out += "#" + std::to_string(i) + ";2;" + percent(kPalette[i].red) + ";" +
           percent(kPalette[i].green) + ";" + percent(kPalette[i].blue);
  }
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(width));
  for (int band = 0; band * 6 < height; ++band) {
    std::array<bool, 16> present{};
    for (int v = band * 6; v < std::min(height, band * 6 + 6); ++v) {
      const std::uint8_t* line =
          &screen.pixels[static_cast<std::size_t>(sourceY[static_cast<std::size_t>(v)]) *
                         kGraphicsWidth];
      for (int u = 0; u < width; ++u)
        present[line[sourceX[static_cast<std::size_t>(u)]] & 15] = true;
    }
    bool first = true;
    for (int colour = 0; colour < 16; ++colour) {
      if (!present[static_cast<std::size_t>(colour)]) continue;
      std::fill(bits.begin(), bits.end(), 0);
      for (int v = band * 6; v < std::min(height, band * 6 + 6); ++v) {
        const std::uint8_t* line =
            &screen.pixels[static_cast<std::size_t>(sourceY[static_cast<std::size_t>(v)]) *
                           kGraphicsWidth];
        for (int u = 0; u < width; ++u) {
          if ((line[sourceX[static_cast<std::size_t>(u)]] & 15) == colour) {
            bits[static_cast<std::size_t>(u)] |= static_cast<std::uint8_t>(1 << (v - band * 6));
          }
        }
      }
      out += first ? "#" : "$#";
      out += std::to_string(colour);
      first = false;
      // Runs of one sixel as a count and the sixel; the run of blanks at the end left off.
      int end = width;
      while (end > 0 && bits[static_cast<std::size_t>(end - 1)] == 0) --end;
      for (int u = 0; u < end;) {
        int run = 1;
        while (u + run < end &&
               bits[static_cast<std::size_t>(u + run)] == bits[static_cast<std::size_t>(u)])
          ++run;
        const char sixel = static_cast<char>('?' + bits[static_cast<std::size_t>(u)]);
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
  image.width = columns * kCellWidth;
  image.height = static_cast<int>(rows.size()) * kCellHeight;
  for (const int row : rows) {
    for (int y = 0; y < kCellHeight; ++y) {
      const auto line = screen.pixels.begin() + ((row - 1) * kCellHeight + y) * kGraphicsWidth +
                        (firstColumn - 1) * kCellWidth;
      image.pixels.insert(image.pixels.end(), line, line + image.width);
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

CellBlock changedCells(const std::vector<std::uint8_t>& before,
                       const std::vector<std::uint8_t>& after) {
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
