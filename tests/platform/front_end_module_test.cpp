// A front end's module and the program each throw and catch in their own C++ runtime: whatever
// a module's front end throws must arrive on the program's side as the same end or failure.

#include "platform/front_end_module.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace tolvanek {
namespace {

// A front end each of whose calls runs `act` (which may throw), then answers.
class ActingPlatform final : public Platform {
 public:
  explicit ActingPlatform(std::function<void()> act) : act_(std::move(act)) {}
  void show(const ScreenModel&, WaitReason) override { act_(); }
  Key nextKey() override {
    act_();
    return characterKey('7');
  }
  void ring() override { act_(); }
  void present(const ScreenModel&) override { act_(); }
  bool redirected() const override {
    act_();
    return true;
  }
  void pauseAndDiscardTypeahead() override { act_(); }
  void finish(const ScreenModel&, const ProgramEnd&) override { act_(); }

 private:
  std::function<void()> act_;
};

// What the program's side saw of one call.
struct Seen {
  bool returned = false;
  bool ended = false;
  ProgramEnd end;
  std::string error;
};

Seen callThrough(Platform& platform, const std::function<void(Platform&)>& call) {
  Seen seen;
  try {
    call(platform);
    seen.returned = true;
  } catch (const ProgramEnd& end) {
    seen.ended = true;
    seen.end = end;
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

ModulePlatform throughModule(std::function<void()> act) {
  return ModulePlatform(
      std::make_unique<GuardedFrontEnd>(std::make_unique<ActingPlatform>(std::move(act))));
}

TEST(FrontEndModule, EveryCallArrivesAsItEndedInTheModule) {
  for (const auto& call : kCalls) {
    SCOPED_TRACE(call.name);
    ModulePlatform quiet = throughModule([] {});
    EXPECT_TRUE(callThrough(quiet, call.call).returned);

    ModulePlatform ending = throughModule([] {
      throw ProgramEnd{130, "Break", "tolvanek: ended", "lowpass 1000 Hz"};
    });
    const Seen end = callThrough(ending, call.call);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.end.status, 130);
    EXPECT_EQ(end.end.errorLine, "Break");
    EXPECT_EQ(end.end.note, "tolvanek: ended");
    EXPECT_EQ(end.end.design, "lowpass 1000 Hz");

    ModulePlatform failing =
        throughModule([] { throw std::runtime_error("the X server went away"); });
    EXPECT_EQ(callThrough(failing, call.call).error, "the X server went away");

    ModulePlatform odd = throughModule([] { throw 7; });
    EXPECT_EQ(callThrough(odd, call.call).error, "the front end failed");
  }
}

TEST(FrontEndModule, AStartThatFailsGivesNoFrontEndAndItsReason) {
  ModuleFailure failure;
  ModuleFrontEnd* started = startGuarded(
      []() -> std::unique_ptr<Platform> { throw std::runtime_error("TERM is not set"); }, failure);
  EXPECT_EQ(started, nullptr);
  EXPECT_EQ(failure.kind, ModuleFailure::Kind::error);
  EXPECT_EQ(failure.message, "TERM is not set");

  ModuleFailure none;
  std::unique_ptr<ModuleFrontEnd> running(
      startGuarded([] { return std::make_unique<ActingPlatform>([] {}); }, none));
  EXPECT_NE(running, nullptr);
  EXPECT_EQ(none.kind, ModuleFailure::Kind::none);
}

}  // namespace
}  // namespace tolvanek
