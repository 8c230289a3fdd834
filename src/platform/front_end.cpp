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
  if (error) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder, folder.parent_path() / "lib" / "tolvanek"};
}

// Loads the module of the front end `name` ("terminal", "window") and starts it. The module
// stays loaded until the program ends: the front end's code lives in it.
std::unique_ptr<Platform> startModule(const std::string& name, const FrontEndOptions& options) {
  const std::string file = "tolvanek-" + name + ".so";
  const std::vector<std::filesystem::path> folders = moduleFolders();
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path path = folder / file;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      throw std::runtime_error("cannot load the " + name + " front end: " + dlerror());
    }
    const auto start = reinterpret_cast<StartFrontEndModule>(dlsym(module, kFrontEndModuleEntry));
    if (start == nullptr) {
      throw std::runtime_error("cannot load the " + name + " front end: " + path.string() +
                               " has no " + kFrontEndModuleEntry);
    }
    ModuleFailure failure;
    std::unique_ptr<ModuleFrontEnd> frontEnd(start(options, failure));
    throwModuleFailure(failure);
    if (frontEnd == nullptr) throw std::runtime_error("the " + name + " front end did not start");
    return std::make_unique<ModulePlatform>(std::move(frontEnd));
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
      return startModule("terminal", options);
    case FrontEndKind::window:
      return startModule("window", options);
    case FrontEndKind::automatic:
      break;
  }
  throw std::logic_error("no front end");
}

}  // namespace tolvanek
