// Front-end modules that are not what the program expects, to be refused by it: with
// TOLVANEK_NEWER_MODULE a table of the next interface version, and otherwise the entry of the
// first one (a C++ call under another name), as a module left from an older build has.

#include "platform/front_end_module.h"

#ifdef TOLVANEK_NEWER_MODULE
extern "C" [[gnu::visibility("default")]] const tolvanek::FrontEndModule*
tolvanek_front_end_module() {
  static const tolvanek::FrontEndModule table = [] {
    tolvanek::FrontEndModule newer{};
    newer.version = tolvanek::kFrontEndModuleVersion + 1;
    newer.kind = tolvanek::ModuleKind::terminal;
    return newer;
  }();
  return &table;
}
#else
extern "C" [[gnu::visibility("default")]] void* tolvanek_start_front_end() {
  return nullptr;
}
#endif
