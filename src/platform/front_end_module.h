// The terminal and the window front ends are shared objects of their own, loaded only when
// one of them is started, so that a headless run never maps ncurses, chafa or SDL. Each module
// exports one C function, which hands the program a table of plain C calls.
//
// The program carries its own copy of the C++ runtime (linked in, so that its start maps no
// libstdc++); a module uses the shared one. Two copies of the runtime share nothing: each owns
// the exceptions it throws, its own terminate handler and its own idea of a std::string. So
// nothing of the runtime crosses between them: the options are plain data, the screen is read
// where it lies (arrays and a block from calloc), and a call that does not return reports how
// it ended as a code, a status and a message, which the program's side throws again in its own
// runtime. The table names its version and its front end, which the program checks before it
// calls anything.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "console/platform.h"
#include "platform/front_end_options.h"

namespace tolvanek {

// Raised whenever anything in this file that crosses the boundary changes, or the screen
// model's layout does.
inline constexpr std::uint32_t kFrontEndModuleVersion = 2;

enum class ModuleKind : std::uint32_t { terminal = 1, window = 2 };

inline const char* nameOf(ModuleKind kind) {
  return kind == ModuleKind::terminal ? "terminal" : kind == ModuleKind::window ? "window" : "";
}

// The settings of the command line that a module's front end reads.
struct ModuleOptions {
  std::int32_t scale = 0;   // window: the whole-number scale, 0 for the largest that fits
  bool fullscreen = false;  // window
  bool quiet = false;       // terminal
  bool visualBell = false;  // window
};

// How a call into a module ended.
enum class ModuleOutcome : std::int32_t {
  returned,     // normally
  programEnd,   // the front end ended the program: `status`, and `message` as the line to tell
  failed,       // the front end failed: `message`
  outOfMemory,  // an allocation failed
};

struct ModuleFailure {
  ModuleOutcome outcome = ModuleOutcome::returned;
  std::int32_t status = 0;
  char message[1024] = {};
};

// How the program ended, as the front end's finish reads it.
struct ModuleEnd {
  std::int32_t status = 0;
  const char* design = "";  // the last design shown, as lines; "" when none was
};

// A front end inside a module, as the program holds it: opaque.
struct ModuleFrontEnd;

// The table a module hands out. `version` and `kind` come first, where any version's table has
// them. Every call is noexcept; those that can fail report in their ModuleFailure.
struct FrontEndModule {
  std::uint32_t version;
  ModuleKind kind;
  // A new front end, or null with the reason in `failure`.
  ModuleFrontEnd* (*start)(const ModuleOptions* options, ModuleFailure* failure);
  void (*stop)(ModuleFrontEnd* frontEnd);  // gives the terminal back, closes the window
  void (*show)(ModuleFrontEnd* frontEnd, const ScreenModel* screen, WaitReason reason,
               ModuleFailure* failure);
  Key (*nextKey)(ModuleFrontEnd* frontEnd, ModuleFailure* failure);
  void (*ring)(ModuleFrontEnd* frontEnd, ModuleFailure* failure);
  void (*present)(ModuleFrontEnd* frontEnd, const ScreenModel* screen, ModuleFailure* failure);
  bool (*redirected)(const ModuleFrontEnd* frontEnd, ModuleFailure* failure);
  void (*pauseAndDiscardTypeahead)(ModuleFrontEnd* frontEnd, ModuleFailure* failure);
  void (*finish)(ModuleFrontEnd* frontEnd, const ScreenModel* screen, const ModuleEnd* end,
                 ModuleFailure* failure);
  // Gives the terminal back at once, from the program's terminate handler: null for a front
  // end that needs none (the window's goes with the process).
  void (*restore)();
};

// A stale module with the same version but another layout would read the wrong bytes: these
// sizes change only with a new kFrontEndModuleVersion.
static_assert(sizeof(ScreenModel) == 6432 && sizeof(Key) == 2 && sizeof(ModuleOptions) == 8 &&
                  sizeof(ModuleFailure) == 1032 && sizeof(ModuleEnd) == 16 &&
                  sizeof(FrontEndModule) == 88,
              "the module boundary changed: raise kFrontEndModuleVersion, then these sizes");

// The module's one export: its table, which lives as long as the module is loaded.
using FrontEndModuleEntry = const FrontEndModule* (*)();
inline constexpr const char* kFrontEndModuleEntry = "tolvanek_front_end_module";

// --- the module's side ---

// Tells in `failure` how a call ended that did not return.
inline void tellFailure(ModuleFailure& failure, ModuleOutcome outcome, int status,
                        const char* message) noexcept {
  failure.outcome = outcome;
  failure.status = status;
  std::snprintf(failure.message, sizeof failure.message, "%s", message);
}

// Runs `call` inside the module; whatever it throws is told in `failure` instead.
template <typename Call>
auto callGuarded(ModuleFailure* failure, Call&& call) noexcept -> decltype(call()) {
  using Result = decltype(call());
  try {
    return call();
  } catch (const ProgramEnd& end) {
    tellFailure(*failure, ModuleOutcome::programEnd, end.status, end.note.c_str());
  } catch (const std::bad_alloc&) {
    tellFailure(*failure, ModuleOutcome::outOfMemory, 0, "");
  } catch (const std::exception& error) {
    tellFailure(*failure, ModuleOutcome::failed, 0, error.what());
  } catch (...) {
    tellFailure(*failure, ModuleOutcome::failed, 0, "the front end failed");
  }
  if constexpr (!std::is_void_v<Result>) return Result{};
}

using StartPlatform = std::unique_ptr<Platform> (*)(const FrontEndOptions& options);

// The table of the module whose front end `start` starts, written once for both modules.
template <ModuleKind kKind, StartPlatform kStart, void (*kRestore)() = nullptr>
struct ModuleTable {
  static Platform& platformOf(ModuleFrontEnd* frontEnd) {
    return *reinterpret_cast<Platform*>(frontEnd);
  }
  static ModuleFrontEnd* start(const ModuleOptions* plain, ModuleFailure* failure) noexcept {
    return callGuarded(failure, [&] {
      FrontEndOptions options;
      options.kind = kKind == ModuleKind::terminal ? FrontEndKind::terminal : FrontEndKind::window;
      if (plain->scale > 0) options.scale = plain->scale;
      options.fullscreen = plain->fullscreen;
      options.quiet = plain->quiet;
      options.visualBell = plain->visualBell;
      return reinterpret_cast<ModuleFrontEnd*>(kStart(options).release());
    });
  }
  static void stop(ModuleFrontEnd* frontEnd) noexcept {
    ModuleFailure ignored;
    callGuarded(&ignored, [&] { delete &platformOf(frontEnd); });
  }
  static void show(ModuleFrontEnd* frontEnd, const ScreenModel* screen, WaitReason reason,
                   ModuleFailure* failure) noexcept {
    callGuarded(failure, [&] { platformOf(frontEnd).show(*screen, reason); });
  }
  static Key nextKey(ModuleFrontEnd* frontEnd, ModuleFailure* failure) noexcept {
    return callGuarded(failure, [&] { return platformOf(frontEnd).nextKey(); });
  }
  static void ring(ModuleFrontEnd* frontEnd, ModuleFailure* failure) noexcept {
    callGuarded(failure, [&] { platformOf(frontEnd).ring(); });
  }
  static void present(ModuleFrontEnd* frontEnd, const ScreenModel* screen,
                      ModuleFailure* failure) noexcept {
    callGuarded(failure, [&] { platformOf(frontEnd).present(*screen); });
  }
  static bool redirected(const ModuleFrontEnd* frontEnd, ModuleFailure* failure) noexcept {
    return callGuarded(
        failure, [&] { return platformOf(const_cast<ModuleFrontEnd*>(frontEnd)).redirected(); });
  }
  static void pauseAndDiscardTypeahead(ModuleFrontEnd* frontEnd, ModuleFailure* failure) noexcept {
    callGuarded(failure, [&] { platformOf(frontEnd).pauseAndDiscardTypeahead(); });
  }
  static void finish(ModuleFrontEnd* frontEnd, const ScreenModel* screen, const ModuleEnd* end,
                     ModuleFailure* failure) noexcept {
    callGuarded(failure, [&] {
      ProgramEnd ended;
      ended.status = end->status;
      ended.design = end->design;
      platformOf(frontEnd).finish(*screen, ended);
    });
  }

  static constexpr FrontEndModule kTable = {
      .version = kFrontEndModuleVersion,
      .kind = kKind,
      .start = start,
      .stop = stop,
      .show = show,
      .nextKey = nextKey,
      .ring = ring,
      .present = present,
      .redirected = redirected,
      .pauseAndDiscardTypeahead = pauseAndDiscardTypeahead,
      .finish = finish,
      .restore = kRestore,
  };
};

// --- the program's side ---

// Throws again, in the program's own runtime, what a module's call told.
inline void throwModuleFailure(const ModuleFailure& failure) {
  switch (failure.outcome) {
    case ModuleOutcome::returned:
      return;
    case ModuleOutcome::programEnd:
      throw ProgramEnd{failure.status, {}, failure.message};
    case ModuleOutcome::outOfMemory:
      throw std::bad_alloc();
    case ModuleOutcome::failed:
      break;
  }
  throw std::runtime_error(failure.message);
}

// While a module's front end runs, the program's own terminate handler gives the terminal back:
// the module's handler lives in the module's runtime, which the program's std::terminate never
// reaches.
inline void (*gRestoreModule)() = nullptr;
inline std::terminate_handler gTerminateBeforeModule = nullptr;

[[noreturn]] inline void restoreModuleThenTerminate() {
  if (gRestoreModule != nullptr) gRestoreModule();
  if (gTerminateBeforeModule != nullptr) gTerminateBeforeModule();
  std::abort();
}

// Makes a module's call, then throws what it told.
template <typename Call>
auto relayModuleCall(Call&& call) {
  ModuleFailure failure;
  if constexpr (std::is_void_v<decltype(call(&failure))>) {
    call(&failure);
    throwModuleFailure(failure);
  } else {
    const auto result = call(&failure);
    throwModuleFailure(failure);
    return result;
  }
}

// The program's side of a module's front end: a Platform again, whose calls throw as the front
// end's own do. Starts the front end; destroying it stops the front end.
class ModulePlatform final : public Platform {
 public:
  ModulePlatform(const FrontEndModule& module, const ModuleOptions& options)
      : module_(module), frontEnd_(relayModuleCall([&](ModuleFailure* failure) {
          return module.start(&options, failure);
        })) {
    if (frontEnd_ == nullptr) throw std::runtime_error("the front end did not start");
    if (module_.restore != nullptr) {
      gRestoreModule = module_.restore;
      gTerminateBeforeModule = std::set_terminate(restoreModuleThenTerminate);
    }
  }
  ~ModulePlatform() override {
    if (module_.restore != nullptr) {
      std::set_terminate(gTerminateBeforeModule);
      gRestoreModule = nullptr;
    }
    module_.stop(frontEnd_);
  }
  ModulePlatform(const ModulePlatform&) = delete;
  ModulePlatform& operator=(const ModulePlatform&) = delete;

  void show(const ScreenModel& screen, WaitReason reason) override {
    relayModuleCall(
        [&](ModuleFailure* failure) { module_.show(frontEnd_, &screen, reason, failure); });
  }
  Key nextKey() override {
    return relayModuleCall(
        [&](ModuleFailure* failure) { return module_.nextKey(frontEnd_, failure); });
  }
  void ring() override {
    relayModuleCall([&](ModuleFailure* failure) { module_.ring(frontEnd_, failure); });
  }
  void present(const ScreenModel& screen) override {
    relayModuleCall([&](ModuleFailure* failure) { module_.present(frontEnd_, &screen, failure); });
  }
  bool redirected() const override {
    return relayModuleCall(
        [&](ModuleFailure* failure) { return module_.redirected(frontEnd_, failure); });
  }
  void pauseAndDiscardTypeahead() override {
    relayModuleCall(
        [&](ModuleFailure* failure) { module_.pauseAndDiscardTypeahead(frontEnd_, failure); });
  }
  void finish(const ScreenModel& screen, const ProgramEnd& end) override {
    const ModuleEnd plain{end.status, end.design.c_str()};
    relayModuleCall(
        [&](ModuleFailure* failure) { module_.finish(frontEnd_, &screen, &plain, failure); });
  }

 private:
  const FrontEndModule& module_;
  ModuleFrontEnd* frontEnd_;
};

}  // namespace tolvanek
