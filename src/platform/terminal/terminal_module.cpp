// The entry of the terminal front end's module.

#include <type_traits>

#include "platform/front_end_module.h"
#include "platform/terminal/terminal_lifetime.h"
#include "platform/terminal/terminal_platform.h"
#ifdef TOLVANEK_FAULT_HOOK
#include "platform/fault_hook.h"
#endif

namespace {

// Exports one C-named entry that returns a table built at compile time from two functions: the
// starter here, and the call that gives the terminal back.
std::unique_ptr<tolvanek::Platform> startFrontEnd(const tolvanek::FrontEndOptions& options) {
#ifdef TOLVANEK_FAULT_HOOK
  return tolvanek::withFaultHook(tolvanek::startTerminalFrontEnd(options));
#else
  return tolvanek::startTerminalFrontEnd(options);
#endif
}

}  // namespace

extern "C" [[gnu::visibility("default")]] const tolvanek::FrontEndModule*
tolvanek_front_end_module() {
  return &tolvanek::ModuleTable<tolvanek::ModuleKind::terminal, startFrontEnd,
                                tolvanek::restoreActiveTerminal>::kTable;
}

// A C-linkage name carries no types, so a signature differing from FrontEndModuleEntry would still
// link; this stops the build instead.
static_assert(std::is_same_v<decltype(&tolvanek_front_end_module), tolvanek::FrontEndModuleEntry>);
