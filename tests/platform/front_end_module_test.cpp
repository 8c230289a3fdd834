// A front end's module and the program each throw and catch in their own C++ runtime, and
// only plain data passes between them: whatever a module's front end throws must arrive on the
// program's side as the same end or failure, and what the program hands over must arrive whole.

#include "platform/front_end_module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace tolvanek {
namespace {

// What every call of the front end does first (it may throw), and what its start does.
std::function<void()> gAct = [] {};
std::function<void()> gStart = [] {};
FrontEndOptions gStartedWith;
ProgramEnd gFinishedWith;

// A front end each of whose calls runs gAct, then answers.
class ActingPlatform final : public Platform {
 public:
  void show(const ScreenModel&, WaitReason) override { gAct(); }
  Key nextKey() override {
    gAct();
    return characterKey('7');
  }
  void ring() override { gAct(); }
  void present(const ScreenModel&) override { gAct(); }
  bool redirected() const override {
    gAct();
    return true;
  }
  void pauseAndDiscardTypeahead() override { gAct(); }
  void finish(const ScreenModel&, const ProgramEnd& end) override {
    gFinishedWith = end;
    gAct();
  }
};

std::unique_ptr<Platform> startActing(const FrontEndOptions& options) {
  gStartedWith = options;
  gStart();
  return std::make_unique<ActingPlatform>();
}

const FrontEndModule& kModule = ModuleTable<ModuleKind::window, startActing>::kTable;

// What the program's side saw of one call.
struct Seen {
  bool returned = false;
  bool ended = false;
  bool outOfMemory = false;
  ProgramEnd end;
  std::string error;
};

template <typename Call>
Seen callThrough(Call&& call) {
  Seen seen;
  try {
    call();
    seen.returned = true;
  } catch (const ProgramEnd& end) {
    seen.ended = true;
    seen.end = end;
  } catch (const std::bad_alloc&) {
    seen.outOfMemory = true;
  } catch (const std::runtime_error& error) {
    seen.error = error.what();
  }
  return seen;
}

const ScreenModel kScreen{};

const struct {
  const char* name;
  std::function<void(Platform&)> call;
} kCalls[] = {
    {"show", [](Platform& p) { p.show(kScreen, WaitReason::entryStart); }},
    {"nextKey", [](Platform& p) { EXPECT_EQ(p.nextKey(), characterKey('7')); }},
    {"ring", [](Platform& p) { p.ring(); }},
    {"present", [](Platform& p) { p.present(kScreen); }},
    {"redirected", [](Platform& p) { EXPECT_TRUE(p.redirected()); }},
    {"pauseAndDiscardTypeahead", [](Platform& p) { p.pauseAndDiscardTypeahead(); }},
    {"finish", [](Platform& p) { p.finish(kScreen, ProgramEnd{}); }},
};

TEST(FrontEndModule, EveryCallArrivesAsItEndedInTheModule) {
  ModulePlatform platform(kModule, ModuleOptions{});
  for (const auto& call : kCalls) {
    SCOPED_TRACE(call.name);
    gAct = [] {};
    EXPECT_TRUE(callThrough([&] { call.call(platform); }).returned);

    gAct = [] { throw ProgramEnd{130, {}, "tolvanek: the X server of the window went away"}; };
    const Seen end = callThrough([&] { call.call(platform); });
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.end.status, 130);
    EXPECT_EQ(end.end.note, "tolvanek: the X server of the window went away");

    gAct = [] { throw std::runtime_error("the X server went away"); };
    EXPECT_EQ(callThrough([&] { call.call(platform); }).error, "the X server went away");

    gAct = [] { throw std::bad_alloc(); };
    EXPECT_TRUE(callThrough([&] { call.call(platform); }).outOfMemory);

    gAct = [] { throw 7; };
    EXPECT_EQ(callThrough([&] { call.call(platform); }).error, "the front end failed");
  }
  gAct = [] {};
}

TEST(FrontEndModule, TheOptionsAndTheEndArriveWhole) {
  gStart = [] {};
  ModuleOptions options;
  options.scale = 2;
  options.fullscreen = true;
  options.visualBell = true;
  {
    ModulePlatform platform(kModule, options);
    EXPECT_EQ(gStartedWith.kind, FrontEndKind::window);
    EXPECT_EQ(gStartedWith.scale, 2);
    EXPECT_TRUE(gStartedWith.fullscreen);
    EXPECT_TRUE(gStartedWith.visualBell);
    EXPECT_FALSE(gStartedWith.quiet);
    platform.finish(kScreen, ProgramEnd{255, "Out of memory", "tolvanek: error 7",
                                        "tolvanek: low pass 1 KHz, 5 %: R1 1.6 K\n"});
    EXPECT_EQ(gFinishedWith.status, 255);
    EXPECT_EQ(gFinishedWith.design, "tolvanek: low pass 1 KHz, 5 %: R1 1.6 K\n");
  }
  ModulePlatform unscaled(kModule, ModuleOptions{});
  EXPECT_FALSE(gStartedWith.scale.has_value());
}

TEST(FrontEndModule, AStartThatFailsGivesNoFrontEndAndItsReason) {
  gStart = [] { throw std::runtime_error("TERM is not set"); };
  EXPECT_EQ(callThrough([] { ModulePlatform platform(kModule, ModuleOptions{}); }).error,
            "TERM is not set");
  gStart = [] { throw std::bad_alloc(); };
  EXPECT_TRUE(callThrough([] { ModulePlatform platform(kModule, ModuleOptions{}); }).outOfMemory);
  gStart = [] {};
}

void sayRestored() {
  std::fputs("the terminal is given back\n", stderr);
}

// The program's own std::terminate reaches the module's restore while its front end runs, and
// the handler of before once it has stopped.
TEST(FrontEndModuleDeathTest, TheProgramsTerminateGivesTheTerminalBack) {
  const FrontEndModule& terminal =
      ModuleTable<ModuleKind::terminal, startActing, sayRestored>::kTable;
  const std::terminate_handler before = std::get_terminate();
  EXPECT_DEATH(
      {
        ModulePlatform platform(terminal, ModuleOptions{});
        std::terminate();
      },
      "the terminal is given back");
  { ModulePlatform platform(terminal, ModuleOptions{}); }
  EXPECT_EQ(std::get_terminate(), before);
}

}  // namespace
}  // namespace tolvanek
