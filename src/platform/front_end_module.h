// The terminal and the window front ends are shared objects of their own, loaded only when
// one of them is started, so that a headless run never maps ncurses, chafa or SDL. Each module
// exports one function, which starts its front end.
//
// No exception crosses between a module and the program. The program carries its own copy of
// the C++ runtime (linked in, so that its start maps no libstdc++), the module uses the shared
// one, and an exception thrown by one copy cannot be caught soundly by the other: each copy
// counts the exceptions under way and owns the memory of those it throws. So a module's call
// reports how it ended in a ModuleFailure, and the program's side throws that again as its own.
#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "console/platform.h"
#include "platform/front_end_options.h"

namespace tolvanek {

// How a call into a module ended when it did not return normally.
struct ModuleFailure {
  enum class Kind : std::uint8_t {
    none,        // the call returned
    programEnd,  // the front end ended the program: `end`
    error,       // the front end failed: `message`, as the exception's what() said it
  };
  Kind kind = Kind::none;
  ProgramEnd end;
  std::string message;
};

// The front end as a module hands it to the program: the calls of Platform, each of which
// reports in `failure` instead of throwing.
class ModuleFrontEnd {
 public:
  virtual ~ModuleFrontEnd() = default;
  virtual void show(const ScreenModel& screen, WaitReason reason,
                    ModuleFailure& failure) noexcept = 0;
  virtual Key nextKey(ModuleFailure& failure) noexcept = 0;
  virtual void ring(ModuleFailure& failure) noexcept = 0;
  virtual void present(const ScreenModel& screen, ModuleFailure& failure) noexcept = 0;
  virtual bool redirected(ModuleFailure& failure) const noexcept = 0;
  virtual void pauseAndDiscardTypeahead(ModuleFailure& failure) noexcept = 0;
  virtual void finish(const ScreenModel& screen, const ProgramEnd& end,
                      ModuleFailure& failure) noexcept = 0;
};

// The module's entry: a new front end for `options`, owned by the caller, or null with the
// reason in `failure` when it cannot start.
using StartFrontEndModule = ModuleFrontEnd* (*)(const FrontEndOptions& options,
                                                ModuleFailure& failure) noexcept;

inline constexpr const char* kFrontEndModuleEntry = "tolvanek_start_front_end";

// Runs `call` inside the module; whatever it throws is told in `failure` instead.
template <typename Call>
auto callGuarded(ModuleFailure& failure, Call&& call) noexcept -> decltype(call()) {
  using Result = decltype(call());
  try {
    return call();
  } catch (const ProgramEnd& end) {
    failure.kind = ModuleFailure::Kind::programEnd;
    failure.end = end;
  } catch (const std::exception& error) {
    failure.kind = ModuleFailure::Kind::error;
    failure.message = error.what();
  } catch (...) {
    failure.kind = ModuleFailure::Kind::error;
    failure.message = "the front end failed";
  }
  if constexpr (!std::is_void_v<Result>) return Result{};
}

// The module's side: a front end's Platform behind the calls that do not throw.
class GuardedFrontEnd final : public ModuleFrontEnd {
 public:
  explicit GuardedFrontEnd(std::unique_ptr<Platform> platform) : platform_(std::move(platform)) {}

  void show(const ScreenModel& screen, WaitReason reason,
            ModuleFailure& failure) noexcept override {
    callGuarded(failure, [&] { platform_->show(screen, reason); });
  }
  Key nextKey(ModuleFailure& failure) noexcept override {
    return callGuarded(failure, [&] { return platform_->nextKey(); });
  }
  void ring(ModuleFailure& failure) noexcept override {
    callGuarded(failure, [&] { platform_->ring(); });
  }
  void present(const ScreenModel& screen, ModuleFailure& failure) noexcept override {
    callGuarded(failure, [&] { platform_->present(screen); });
  }
  bool redirected(ModuleFailure& failure) const noexcept override {
    return callGuarded(failure, [&] { return platform_->redirected(); });
  }
  void pauseAndDiscardTypeahead(ModuleFailure& failure) noexcept override {
    callGuarded(failure, [&] { platform_->pauseAndDiscardTypeahead(); });
  }
  void finish(const ScreenModel& screen, const ProgramEnd& end,
              ModuleFailure& failure) noexcept override {
    callGuarded(failure, [&] { platform_->finish(screen, end); });
  }

 private:
  std::unique_ptr<Platform> platform_;
};

// The module's entry, written once for both modules: `start` makes the front end.
template <typename Start>
ModuleFrontEnd* startGuarded(Start&& start, ModuleFailure& failure) noexcept {
  return callGuarded(failure, [&]() -> ModuleFrontEnd* { return new GuardedFrontEnd(start()); });
}

// The program's side: throws again, in the program's own runtime, what a module's call told.
inline void throwModuleFailure(const ModuleFailure& failure) {
  switch (failure.kind) {
    case ModuleFailure::Kind::none:
      return;
    case ModuleFailure::Kind::programEnd:
      throw failure.end;
    case ModuleFailure::Kind::error:
      throw std::runtime_error(failure.message);
  }
}

// Makes a module's call, then throws what it told.
template <typename Call>
auto relayModuleCall(Call&& call) {
  ModuleFailure failure;
  if constexpr (std::is_void_v<decltype(call(failure))>) {
    call(failure);
    throwModuleFailure(failure);
  } else {
    const auto result = call(failure);
    throwModuleFailure(failure);
    return result;
  }
}

// The program's side of a module's front end: a Platform again, whose calls throw as the front
// end's own do.
class ModulePlatform final : public Platform {
 public:
  explicit ModulePlatform(std::unique_ptr<ModuleFrontEnd> module) : module_(std::move(module)) {}

  void show(const ScreenModel& screen, WaitReason reason) override {
    relayModuleCall([&](ModuleFailure& failure) { module_->show(screen, reason, failure); });
  }
  Key nextKey() override {
    return relayModuleCall([&](ModuleFailure& failure) { return module_->nextKey(failure); });
  }
  void ring() override {
    relayModuleCall([&](ModuleFailure& failure) { module_->ring(failure); });
  }
  void present(const ScreenModel& screen) override {
    relayModuleCall([&](ModuleFailure& failure) { module_->present(screen, failure); });
  }
  bool redirected() const override {
    return relayModuleCall([&](ModuleFailure& failure) { return module_->redirected(failure); });
  }
  void pauseAndDiscardTypeahead() override {
    relayModuleCall([&](ModuleFailure& failure) { module_->pauseAndDiscardTypeahead(failure); });
  }
  void finish(const ScreenModel& screen, const ProgramEnd& end) override {
    relayModuleCall([&](ModuleFailure& failure) { module_->finish(screen, end, failure); });
  }

 private:
  std::unique_ptr<ModuleFrontEnd> module_;
};

}  // namespace tolvanek
