#include "platform/window/server_blink.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace tolvanek {
namespace {

class XServerBlink;

// The open window's, so that the error handler can tell our requests from SDL's. One window
// at a time is open.
XServerBlink* activeBlink = nullptr;
XErrorHandler previousHandler = nullptr;
int catchRefusals(Display* display, XErrorEvent* error);

// A picture kept on the server: the pixmap and where it goes on the window.
struct KeptPicture {
  Pixmap pixmap = 0;
  int pixmapWidth = 0;
  int pixmapHeight = 0;
  SDL_Rect area{};
  int outputWidth = 0;
  int outputHeight = 0;
  bool kept = false;
};

class XServerBlink final : public ServerBlink {
 public:
  XServerBlink(Display* display, Window window, SDL_Renderer* renderer, Visual* visual,
               Uint32 format)
      : display_(display), window_(window), renderer_(renderer), visual_(visual), format_(format) {
    previousHandler = XSetErrorHandler(catchRefusals);
    activeBlink = this;
    const Requests ours(*this);
    XGCValues values{};
    values.graphics_exposures = False;  // no NoExpose event to wake the program at each copy
    gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
  }

  ~XServerBlink() override {
    {
      const Requests ours(*this);
      for (KeptPicture& picture : pictures_) freePixmap(picture);
      XFreeGC(display_, gc_);
    }
    // The server's answers to all of ours, a refused pixmap's among them, before the handler
    // that knows them goes.
    XSync(display_, False);
    XSetErrorHandler(previousHandler);
    activeBlink = nullptr;
  }
  XServerBlink(const XServerBlink&) = delete;
  XServerBlink& operator=(const XServerBlink&) = delete;

  void forget() override {
    for (KeptPicture& picture : pictures_) picture.kept = false;
  }

  void keep(int phase, const SDL_Rect& area, int width, int height) override {
    KeptPicture& picture = pictures_[phase];
    picture.kept = false;
    takeRefusal();
    if (refusedWidth_ == width && refusedHeight_ == height) return;
    picture.area = area;
    picture.outputWidth = width;
    picture.outputHeight = height;
    if (area.w <= 0 || area.h <= 0) {  // the phases look the same: a blink changes nothing
      picture.kept = true;
      return;
    }
    pixels_.resize(static_cast<std::size_t>(area.w) * area.h);
    if (SDL_RenderReadPixels(renderer_, &area, format_, pixels_.data(), area.w * 4) != 0) return;
    XImage* image =
        XCreateImage(display_, visual_, 24, ZPixmap, 0, reinterpret_cast<char*>(pixels_.data()),
                     static_cast<unsigned>(area.w), static_cast<unsigned>(area.h), 32, area.w * 4);
    if (image == nullptr) return;
    image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
    {
      const Requests ours(*this);
      if (picture.pixmap == 0 || picture.pixmapWidth != area.w || picture.pixmapHeight != area.h) {
        freePixmap(picture);
        picture.pixmap = XCreatePixmap(display_, window_, static_cast<unsigned>(area.w),
                                       static_cast<unsigned>(area.h), 24);
        picture.pixmapWidth = area.w;
        picture.pixmapHeight = area.h;
      }
      XPutImage(display_, picture.pixmap, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(area.w),
                static_cast<unsigned>(area.h));
    }
    image->data = nullptr;  // the pixels are ours
    XDestroyImage(image);
    lastKept_ = {width, height};
    picture.kept = true;
  }

  // Copying the kept picture is a request without an answer: the blink costs the program no
  // wait for the server, where presenting it again would send the pixels and then wait until
  // the server has read them.
  bool show(int phase, int width, int height) override {
    takeRefusal();
    const KeptPicture& picture = pictures_[phase];
    if (!picture.kept || picture.outputWidth != width || picture.outputHeight != height) {
      return false;
    }
    if (picture.area.w > 0 && picture.area.h > 0) {
      const Requests ours(*this);
      XCopyArea(display_, picture.pixmap, window_, gc_, 0, 0, static_cast<unsigned>(picture.area.w),
                static_cast<unsigned>(picture.area.h), picture.area.x, picture.area.y);
    }
    XFlush(display_);
    return true;
  }

  // True for an error that answers one of our requests; the handler then remembers it.
  bool refuses(const Display* display, unsigned long serial) {
    if (display != display_) return false;
    for (const auto& [first, last] : ranges_) {
      if (serial >= first && serial <= last) {
        refused_ = true;
        return true;
      }
    }
    return false;
  }

 private:
  // Marks the requests made in its lifetime as ours, for the error handler.
  class Requests {
   public:
    explicit Requests(XServerBlink& owner) : owner_(owner), first_(XNextRequest(owner.display_)) {
      // Errors for requests the server has answered have all been handled.
      const unsigned long answered = XLastKnownRequestProcessed(owner.display_);
      std::erase_if(owner_.ranges_, [&](const auto& range) { return range.second <= answered; });
    }
    ~Requests() {
      const unsigned long next = XNextRequest(owner_.display_);
      if (next == first_) return;
      // A run of blinks with no other request between them is one range: the list stays short
      // however long the program waits, though nothing comes back from the server meanwhile.
      auto& ranges = owner_.ranges_;
      if (!ranges.empty() && ranges.back().second + 1 == first_) {
        ranges.back().second = next - 1;
      } else {
        ranges.emplace_back(first_, next - 1);
      }
    }
    Requests(const Requests&) = delete;
    Requests& operator=(const Requests&) = delete;

   private:
    XServerBlink& owner_;
    unsigned long first_;
  };

  // After a refusal (a pixmap too large for the server's memory) the pictures are no longer
  // kept at that size; the window is drawn there as without them.
  void takeRefusal() {
    if (!refused_) return;
    refused_ = false;
    refusedWidth_ = lastKept_.first;
    refusedHeight_ = lastKept_.second;
    const Requests ours(*this);
    for (KeptPicture& picture : pictures_) {
      freePixmap(picture);
      picture.kept = false;
    }
  }

  void freePixmap(KeptPicture& picture) {
    if (picture.pixmap != 0) XFreePixmap(display_, picture.pixmap);
    picture.pixmap = 0;
    picture.pixmapWidth = 0;
    picture.pixmapHeight = 0;
  }

  Display* display_;
  Window window_;
  SDL_Renderer* renderer_;
  Visual* visual_;
  Uint32 format_;  // the window's pixels as SDL names them
  GC gc_ = nullptr;
  std::array<KeptPicture, 2> pictures_{};
  std::vector<Uint32> pixels_;
  std::vector<std::pair<unsigned long, unsigned long>> ranges_;  // serials of our requests
  bool refused_ = false;
  std::pair<int, int> lastKept_{0, 0};
  int refusedWidth_ = 0;
  int refusedHeight_ = 0;
};

// Our own requests' errors are refusals to remember; every other error goes to the handler
// that was there before (SDL's).
int catchRefusals(Display* display, XErrorEvent* error) {
  if (activeBlink != nullptr && activeBlink->refuses(display, error->serial)) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

std::unique_ptr<ServerBlink> ServerBlink::open(SDL_Window* window, SDL_Renderer* renderer) {
  SDL_RendererInfo renderer_info{};
  if (SDL_GetRendererInfo(renderer, &renderer_info) != 0 ||
      std::strcmp(renderer_info.name, "software") != 0) {
    return nullptr;
  }
  // With framebuffer acceleration SDL shows the window's pixels through OpenGL.
  if (SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_FALSE)) return nullptr;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  Display* display = wm.info.x11.display;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, wm.info.x11.window, &attributes) == 0) return nullptr;
  Visual* visual = attributes.visual;
  // Pixel values in red, green and blue bits; SDL gives a window of direct colours an identity
  // colour map, and a copy on the server moves the same values as SDL's own drawing.
  if (attributes.depth != 24 || visual == nullptr ||
      (visual->c_class != TrueColor && visual->c_class != DirectColor)) {
    return nullptr;
  }
  const Uint32 format = SDL_MasksToPixelFormatEnum(32, static_cast<Uint32>(visual->red_mask),
                                                   static_cast<Uint32>(visual->green_mask),
                                                   static_cast<Uint32>(visual->blue_mask), 0);
  if (format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;
  // Depth 24 stored in 32 bits a pixel, as the pixels are read.
  XImage* probe = XCreateImage(display, visual, 24, ZPixmap, 0, nullptr, 1, 1, 32, 0);
  if (probe == nullptr) return nullptr;
  const bool fourBytes = probe->bits_per_pixel == 32;
  XDestroyImage(probe);
  if (!fourBytes) return nullptr;
  return std::make_unique<XServerBlink>(display, wm.info.x11.window, renderer, visual, format);
}

}  // namespace tolvanek
