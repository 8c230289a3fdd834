// A fault for the tests, compiled into the test variants of the front-end modules only (the
// build's fault-hook folder; never installed). With TOLVANEK_FAULT set to "error" or "memory",
// the first key wait on the graphics screen (the results prompt) throws std::runtime_error or
// std::bad_alloc from inside the module, as a fault of the front end itself would.
#pragma once

#ifndef TOLVANEK_FAULT_HOOK
#error "the fault hook belongs in the test variants of the front-end modules only"
#endif

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "console/platform.h"

namespace tolvanek {

class FaultHookPlatform final : public Platform {
 public:
  explicit FaultHookPlatform(std::unique_ptr<Platform> platform) : platform_(std::move(platform)) {
    const char* fault = std::getenv("TOLVANEK_FAULT");
    fault_ = fault != nullptr ? fault : "";
  }

  void show(const ScreenModel& screen, WaitReason reason) override {
    graphics_ = screen.mode == DisplayMode::graphics;
    platform_->show(screen, reason);
  }
  Key nextKey() override {
    if (graphics_ && !fault_.empty()) {
      const std::string fault = std::exchange(fault_, "");
      if (fault == "memory") throw std::bad_alloc();
      throw std::runtime_error("the fault hook failed at the results prompt");
    }
    return platform_->nextKey();
  }
  void ring() override { platform_->ring(); }
  void present(const ScreenModel& screen) override { platform_->present(screen); }
  bool redirected() const override { return platform_->redirected(); }
  void pauseAndDiscardTypeahead() override { platform_->pauseAndDiscardTypeahead(); }
  void finish(const ScreenModel& screen, const ProgramEnd& end) override {
    platform_->finish(screen, end);
  }

 private:
  std::unique_ptr<Platform> platform_;
  std::string fault_;
  bool graphics_ = false;
};

inline std::unique_ptr<Platform> withFaultHook(std::unique_ptr<Platform> platform) {
  return std::make_unique<FaultHookPlatform>(std::move(platform));
}

}  // namespace tolvanek
