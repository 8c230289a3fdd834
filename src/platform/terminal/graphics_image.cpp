#include "platform/terminal/graphics_image.h"

#include <chafa.h>

#include <cstdlib>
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

std::string encodeGraphicsImage(const ScreenModel& screen, ImageProtocol protocol, int columns,
                                const std::vector<int>& shownRows, int cellWidth, int cellHeight) {
  const int rows = static_cast<int>(shownRows.size());
  IndexedImage image;
  image.width = kGraphicsWidth;
  image.height = rows * kCellHeight;
  for (const int row : shownRows) {
    const auto band = screen.pixels.begin() + (row - 1) * kCellHeight * kGraphicsWidth;
    image.pixels.insert(image.pixels.end(), band, band + kCellHeight * kGraphicsWidth);
  }
  const std::vector<std::uint8_t> rgb = toRgb(image);

  const std::unique_ptr<ChafaCanvasConfig, ConfigDeleter> config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), columns, rows);
  chafa_canvas_config_set_cell_geometry(config.get(), cellWidth, cellHeight);
  chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_pixel_mode(config.get(), pixelModeOf(protocol));
  chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_NONE);
  const std::unique_ptr<ChafaCanvas, CanvasDeleter> canvas(chafa_canvas_new(config.get()));
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGB8, rgb.data(), kGraphicsWidth,
                               rows * kCellHeight, kGraphicsWidth * 3);
  const std::unique_ptr<ChafaTermInfo, TermInfoDeleter> info(detectedTermInfo());
  GString* printed = chafa_canvas_print(canvas.get(), info.get());
  std::string bytes(printed->str, printed->len);
  g_string_free(printed, TRUE);
  return bytes;
}

}  // namespace tolvanek
