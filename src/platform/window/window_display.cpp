#include "platform/window/window_display.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "console/printable_text.h"
#include "platform/program_icon.h"
#include "platform/screen_frame.h"

namespace tolvanek {
namespace {

// The palette as the texture's ARGB8888 pixels.
const std::array<Uint32, 16> kTexturePalette = [] {
  std::array<Uint32, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb& c = kPalette[i];
    colours[i] = 0xFF000000u | (Uint32{c.red} << 16) | (Uint32{c.green} << 8) | c.blue;
  }
  return colours;
}();

[[noreturn]] void failWithoutDisplay(const std::string& reason) {
  throw std::runtime_error("cannot open a window: no display (" + reason +
                           "); run it on a desktop, or use --terminal or --headless");
}

bool isSet(const char* variable) {
  const char* value = SDL_getenv(variable);
  return value != nullptr && *value != '\0';
}

// The displays the environment names, as the message of a failure tells them:
// "DISPLAY=:99, WAYLAND_DISPLAY=wayland-0".
std::string displaysNamed() {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!isSet(variable)) continue;
    if (!named.empty()) named += ", ";
    named += std::string(variable) + "=" + printableText(SDL_getenv(variable));
  }
  return named;
}

// Opens SDL's video on the desktop that the environment names, X11 or Wayland. SDL would
// otherwise fall back to an invisible screen and leave the program waiting for keys nobody
// can type. SDL_VIDEODRIVER, when set, still chooses.
void requireDisplay() {
  if (!isSet("SDL_VIDEODRIVER")) {
    std::string drivers;
    if (isSet("DISPLAY")) drivers = "x11";
    if (isSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) failWithoutDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::string reason = SDL_GetError();
    if (isSet("SDL_VIDEODRIVER")) {
      reason += " with SDL_VIDEODRIVER=" + printableText(SDL_getenv("SDL_VIDEODRIVER"));
    }
    const std::string named = displaysNamed();
    failWithoutDisplay(named.empty() ? reason : reason + " at " + named);
  }
}

}  // namespace

void WindowDisplay::failToOpen(const char* what) {
  const std::string message = std::string("cannot open a window: ") + what + " (" + SDL_GetError() +
                              "); run it on a desktop, or use --terminal or --headless";
  release();
  throw std::runtime_error(message);
}

namespace {

// Where the window opens: centred in the usable area of the first display (without its
// panels and docks), at a scale that fits there.
struct Placement {
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  int scale = 1;
};

Placement placeOnDesktop(std::optional<int> asked) {
  Placement placement;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    placement.scale = asked.value_or(1);
    return placement;
  }
  const WindowScale chosen = chooseWindowScale(asked, usable.w, usable.h);
  if (!chosen.note.empty()) std::fprintf(stderr, "%s\n", chosen.note.c_str());
  placement.scale = chosen.scale;
  placement.x = usable.x + std::max(0, (usable.w - kFrameWidth * chosen.scale) / 2);
  placement.y = usable.y + std::max(0, (usable.h - kFrameHeight * chosen.scale) / 2);
  return placement;
}

// The icon drawn from the glyphs, for the window's title bar and the desktop's task list.
void setIcon(SDL_Window* window) {
  const IndexedImage icon = programIcon();
  std::vector<Uint32> pixels(icon.pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = kTexturePalette[icon.pixels[i] & 0x0F];
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;  // the desktop's own icon then
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

// The smallest rectangle of the frame outside which the two pictures are the same.
SDL_Rect changedArea(const std::vector<std::uint8_t>& first,
                     const std::vector<std::uint8_t>& second) {
  const std::size_t frameSize = static_cast<std::size_t>(kFrameWidth) * kFrameHeight;
  if (first.size() != frameSize || second.size() != frameSize) {
    return {0, 0, kFrameWidth, kFrameHeight};
  }
  int left = kFrameWidth;
  int right = -1;
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < kFrameHeight; ++y) {
    const std::uint8_t* a = &first[static_cast<std::size_t>(y) * kFrameWidth];
    const std::uint8_t* b = &second[static_cast<std::size_t>(y) * kFrameWidth];
    if (std::memcmp(a, b, kFrameWidth) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    for (int x = 0; x < kFrameWidth; ++x) {
      if (a[x] == b[x]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

WindowDisplay::WindowDisplay(std::optional<int> scale, bool fullscreen) {
  // Whole-number scaling only: never blur the pixels.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Drawn by the processor straight into the window's shared memory: the picture changes only
  // at a key or a blink, and this way a blink costs a few milliseconds even where OpenGL has
  // no graphics card behind it. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION still choose.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A design aid lets the screen saver run and the desktop keep its compositor.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "tolvanek");
  requireDisplay();
  const Placement placement = placeOnDesktop(scale);
  scale_ = placement.scale;
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("tolvanek", placement.x, placement.y, kFrameWidth * scale_,
                             kFrameHeight * scale_, flags);
  if (window_ == nullptr) failToOpen("no window");
  setIcon(window_);
  SDL_SetWindowMinimumSize(window_, kFrameWidth, kFrameHeight);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) failToOpen("no renderer");
  for (SDL_Texture*& texture : textures_) {
    texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kFrameWidth, kFrameHeight);
    if (texture == nullptr) failToOpen("no texture");
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  }
  server_ = ServerBlink::open(window_, renderer_);
  SDL_StartTextInput();
}

WindowDisplay::~WindowDisplay() {
  release();
}

void WindowDisplay::release() {
  server_.reset();
  for (SDL_Texture*& texture : textures_) {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = nullptr;
  }
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowDisplay::load(Phase phase, const IndexedImage& frame) {
  SDL_Texture* texture = textures_[phase];
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < kFrameHeight; ++y) {
    auto* line = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) +
                                           static_cast<std::ptrdiff_t>(y) * pitch);
    const std::uint8_t* source = &frame.pixels[static_cast<std::size_t>(y) * kFrameWidth];
    for (int x = 0; x < kFrameWidth; ++x) line[x] = kTexturePalette[source[x] & 0x0F];
  }
  SDL_UnlockTexture(texture);
  if (phase == flash) return;
  if (phase == on) {
    onPixels_ = frame.pixels;
    blinkArea_ = {};
  } else {
    blinkArea_ = changedArea(onPixels_, frame.pixels);
  }
  blinkLoaded_ = phase == off;
  shownPhase_ = -1;
  if (server_) server_->forget();
}

void WindowDisplay::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowDisplay::present(Phase phase, WindowCapture* capture) {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PictureRect picture = placePicture(width, height);
  const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
  // The whole output, as large as it is now: the renderer learns of a new window size only
  // from events, which may not have come yet (a window that starts full screen).
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, textures_[phase], nullptr, &target);
  if (capture != nullptr) readBack(picture, width, height, *capture);
  if (server_ && blinkLoaded_ && phase != flash) {
    server_->keep(phase, blinkAreaOnWindow(picture, width, height), width, height);
  }
  SDL_RenderPresent(renderer_);
  shownPhase_ = phase;
  shownWidth_ = width;
  shownHeight_ = height;
}

bool WindowDisplay::showBlink(Phase phase) {
  if (!server_ || !blinkLoaded_ || phase == flash || (shownPhase_ != on && shownPhase_ != off)) {
    return false;
  }
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (width != shownWidth_ || height != shownHeight_) return false;
  if (!server_->show(phase, width, height)) return false;
  shownPhase_ = phase;
  return true;
}

// The frame's blink area as the window shows it, scaled and placed, within the window.
SDL_Rect WindowDisplay::blinkAreaOnWindow(const PictureRect& picture, int width, int height) const {
  if (blinkArea_.w <= 0 || blinkArea_.h <= 0) return {};
  const int left = std::max(0, picture.x + blinkArea_.x * picture.scale);
  const int top = std::max(0, picture.y + blinkArea_.y * picture.scale);
  const int right = std::min(width, picture.x + (blinkArea_.x + blinkArea_.w) * picture.scale);
  const int bottom = std::min(height, picture.y + (blinkArea_.y + blinkArea_.h) * picture.scale);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

void WindowDisplay::readBack(const PictureRect& picture, int width, int height,
                             WindowCapture& capture) {
  capture.windowId = SDL_GetWindowID(window_);
  capture.width = width;
  capture.height = height;
  capture.picture = picture;
  capture.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, capture.rgb.data(), width * 3);
}

}  // namespace tolvanek
