// Choosing and starting a front end from the command line.
#pragma once

#include <memory>

#include "console/platform.h"
#include "platform/front_end_options.h"

namespace tolvanek {

// Starts the front end the options name. With none named, the terminal when standard input
// and output are terminals, and otherwise headless with keys from standard input and the
// text of every snapshot on standard output. Throws KeyScriptError for a bad key script
// (a usage error), ProgramEnd with its status and line when the dump folder refuses the run,
// std::bad_alloc when out of memory, and std::runtime_error when the front end cannot start
// (its module missing, or not the module of this front end and this interface version).
std::unique_ptr<Platform> startFrontEnd(const FrontEndOptions& options);

}  // namespace tolvanek
