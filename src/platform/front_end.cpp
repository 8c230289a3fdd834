/*
 * Picks the front end for a run and hands it back as a Platform. The headless one is built
 * directly from code linked into the program; the terminal and window ones are found on disk as
 * shared objects, loaded, checked and wrapped in a ModulePlatform. The checks run before the
 * module's start is called, because the wrapper's constructor calls straight through the table.
 * Each failure to find, load or match a module leaves as std::runtime_error with a message naming
 * the front end.
 */
#include "platform/front_end.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/front_end_module.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/key_file.h"

namespace tolvanek {
namespace {

// Where a front end's module may be: beside the program (a build tree), or in lib/tolvanek
// beside the bin folder of an installed one.
std::vector<std::filesystem::path> moduleFolders() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // With no folders to search, startModule reports the front end as missing instead of guessing
  // from the working directory.
  if (error) return {};
  const std::filesystem::path folder = program.parent_path();
  // For a program at /opt/t/bin/prog this gives /opt/t/bin, then /opt/t/lib/tolvanek.
  return {folder, folder.parent_path() / "lib" / "tolvanek"};
}

// The module's table, once it has been checked to be the front end `kind` of this program's
// interface version.
const FrontEndModule& checkedModule(void* module, ModuleKind kind,
                                    const std::filesystem::path& path) {
  const std::string name = nameOf(kind);
  const std::string cannot = "cannot load the " + name + " front end: " + path.string();
  const auto entry = reinterpret_cast<FrontEndModuleEntry>(dlsym(module, kFrontEndModuleEntry));
  if (entry == nullptr) {
    throw std::runtime_error(cannot + " is not a front-end module of this program (it has no " +
                             kFrontEndModuleEntry + ")");
  }
  const FrontEndModule* table = entry();
  // The version is compared before the kind or any call, since another version may lay out the
  // rest of the table differently.
  if (table == nullptr || table->version != kFrontEndModuleVersion) {
    throw std::runtime_error(
        cannot + " is a front-end module of interface version " +
        (table == nullptr ? std::string("(none)") : std::to_string(table->version)) +
        ", and this program expects version " + std::to_string(kFrontEndModuleVersion));
  }
  if (table->kind != kind) {
    const std::string held = nameOf(table->kind);
    throw std::runtime_error(
        cannot + " holds " +
        (held.empty() ? std::string("an unknown front end") : "the " + held + " front end") +
        ", and this program expects the " + name + " front end there");
  }
  return *table;
}

ModuleOptions plainOptions(const FrontEndOptions& options) {
  ModuleOptions plain;
  // 0 stands for no scale given; the module's side sets its own option only from a value above 0.
  plain.scale = options.scale.value_or(0);
  plain.fullscreen = options.fullscreen;
  plain.quiet = options.quiet;
  plain.visualBell = options.visualBell;
  return plain;
}

// Loads the module of the front end `kind`, checks it and starts it. The module stays loaded
// until the program ends: the front end's code lives in it.
std::unique_ptr<Platform> startModule(ModuleKind kind, const FrontEndOptions& options) {
  const std::string name = nameOf(kind);
  const std::string file = "tolvanek-" + name + ".so";
  const std::vector<std::filesystem::path> folders = moduleFolders();
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path path = folder / file;
    std::error_code error;
    // A path that cannot be examined counts as absent, so the search moves on.
    if (!std::filesystem::exists(path, error)) continue;
    // RTLD_NOW makes an unresolved symbol fail here, not in the middle of a run, and RTLD_LOCAL
    // keeps the module's symbols out of the lookups of objects loaded later.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The first file found decides: if it does not load or match, the later folder is not tried.
    if (module == nullptr) {
      throw std::runtime_error("cannot load the " + name + " front end: " + dlerror());
    }
    // ModulePlatform keeps a reference to the table inside the module, so a dlclose here would
    // leave it dangling.
    return std::make_unique<ModulePlatform>(checkedModule(module, kind, path),
                                            plainOptions(options));
  }
  std::string where;
  for (const std::filesystem::path& folder : folders) {
    where += (where.empty() ? "" : " or ") + folder.string();
  }
  throw std::runtime_error("the " + name + " front end is missing: no " + file + " in " +
                           (where.empty() ? "the program's folder" : where));
}

}  // namespace

std::unique_ptr<Platform> startFrontEnd(const FrontEndOptions& options) {
  FrontEndKind kind = options.kind;
  if (kind == FrontEndKind::automatic) {
    // Both ends must be terminals: piping only the output, or only the keys, already selects
    // headless.
    kind = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? FrontEndKind::terminal
                                                         : FrontEndKind::headless;
    if (kind == FrontEndKind::headless) {
      HeadlessOptions headless;
      headless.keys = openKeyFile("-");
      headless.textOut = stdout;
      headless.redirected = true;
      return std::make_unique<HeadlessPlatform>(std::move(headless));
    }
  }
  switch (kind) {
    case FrontEndKind::headless: {
      HeadlessOptions headless;
      headless.keys = openKeyFile(options.keysFile);
      headless.dumpDirectory = options.dumpDirectory;
      return std::make_unique<HeadlessPlatform>(std::move(headless));
    }
    case FrontEndKind::terminal:
      return startModule(ModuleKind::terminal, options);
    case FrontEndKind::window:
      return startModule(ModuleKind::window, options);
    // Already resolved to the terminal or returned as headless above, so this case only completes
    // the switch.
    case FrontEndKind::automatic:
      break;
  }
  throw std::logic_error("no front end");
}

}  // namespace tolvanek
