// The web front end: the screens drawn pixel for pixel into the page's canvas, the keys from
// the page's keyboard, the bell through the browser's audio.
#pragma once

#include <memory>

#include "console/platform.h"

namespace tolvanek {

// The front end of the page the program runs in. There is one: keys typed into the page go to
// the front end opened last.
std::unique_ptr<Platform> openPage();

}  // namespace tolvanek
