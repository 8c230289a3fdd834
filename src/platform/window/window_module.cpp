// The entry of the window front end's module.

#include <type_traits>

#include "platform/front_end_module.h"
#include "platform/window/window_platform.h"
#ifdef TOLVANEK_FAULT_HOOK
#include "platform/fault_hook.h"
#endif

namespace {

std::unique_ptr<tolvanek::Platform> startFrontEnd(const tolvanek::FrontEndOptions& options) {
#ifdef TOLVANEK_FAULT_HOOK
  // The window is opened first, so a failure to open it throws before withFaultHook is called.
  return tolvanek::withFaultHook(tolvanek::startWindowFrontEnd(options));
#else
  return tolvanek::startWindowFrontEnd(options);
#endif
}

}  // namespace

// C linkage keeps the name unmangled and default visibility exports it even from a build that
// hides symbols.
extern "C" [[gnu::visibility("default")]] const tolvanek::FrontEndModule*
tolvanek_front_end_module() {
  return &tolvanek::ModuleTable<tolvanek::ModuleKind::window, startFrontEnd>::kTable;
}

// The unmangled name carries no types, so a changed signature must fail here, at compile time.
static_assert(std::is_same_v<decltype(&tolvanek_front_end_module), tolvanek::FrontEndModuleEntry>);
