#include "platform/front_end.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/headless/headless_platform.h"
#include "platform/terminal/terminal_platform.h"
#include "platform/window/window_platform.h"

namespace tolvanek {
namespace {

std::string readAll(const std::string& file) {
  if (file == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw KeyScriptError("cannot read the key file " + file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::unique_ptr<Platform> startFrontEnd(const FrontEndOptions& options) {
  FrontEndKind kind = options.kind;
  if (kind == FrontEndKind::automatic) {
    kind = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? FrontEndKind::terminal
                                                         : FrontEndKind::headless;
    if (kind == FrontEndKind::headless) {
      HeadlessOptions headless;
      headless.keys = parseKeyScript(readAll("-"));
      headless.textOut = stdout;
      headless.redirected = true;
      return std::make_unique<HeadlessPlatform>(std::move(headless));
    }
  }
  switch (kind) {
    case FrontEndKind::headless: {
      HeadlessOptions headless;
      headless.keys = parseKeyScript(readAll(options.keysFile));
      headless.dumpDirectory = options.dumpDirectory;
      return std::make_unique<HeadlessPlatform>(std::move(headless));
    }
    case FrontEndKind::terminal:
      return startTerminalFrontEnd(options);
    case FrontEndKind::window:
      return startWindowFrontEnd(options);
    case FrontEndKind::automatic:
      break;
  }
  throw std::logic_error("no front end");
}

}  // namespace tolvanek
