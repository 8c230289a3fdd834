// Key files for the headless front end: a file, a FIFO or standard input, read as a stream.
#pragma once

#include <string>

#include "platform/key_names.h"

namespace tolvanek {

// Opens the key file `file` ("-" for standard input). A plain file is read through once
// first, in the same small memory, so that a malformed name in it is a usage error before the
// program starts; a pipe or a FIFO is read only as keys are asked for. Throws KeyScriptError
// when the file cannot be opened or is a folder.
KeyScriptReader openKeyFile(const std::string& file);

}  // namespace tolvanek
