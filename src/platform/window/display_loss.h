// The X server going away under the window (killed, its session ended). Xlib would print its
// own message and exit; instead the loss unwinds to the window front end, which ends the run
// with one line of its own, or lets a waiting error stop end with its status and its line.
#pragma once

namespace tolvanek {

// Thrown out of the call that found the X connection broken.
struct DisplayLost {};

// When the window is on an X display: from now on a broken connection throws DisplayLost
// instead of ending the process.
void catchDisplayLoss();

}  // namespace tolvanek
