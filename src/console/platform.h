// The one narrow interface between the console and a front end: show this screen, give me
// the next key, ring. Front ends (terminal, window, headless) live in src/platform/.
#pragma once

#include "console/key.h"
#include "console/program_end.h"
#include "console/screen_model.h"

namespace tolvanek {

// Why the program is about to wait for a key.
enum class WaitReason : std::uint8_t {
  entryStart,  // a line entry begins (after its prompt), or begins again after "Redo from start"
  entryKey,    // the next key of a line entry already under way
  errorKey,    // the error stop's "Hit any key to return to system"
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The program is about to block in nextKey(): bring the screen up to date.
  virtual void show(const ScreenModel& screen, WaitReason reason) = 0;
  // Blocks until a key arrives. May throw ProgramEnd (window closed, key script exhausted).
  virtual Key nextKey() = 0;
  // Sounds the bell once.
  virtual void ring() = 0;
  // The program is busy for a while without waiting for a key (the resistor tables are being
  // searched): show `screen` now. A front end that keeps only the screens of key waits (the
  // headless one) ignores it.
  virtual void present(const ScreenModel& /*screen*/) {}

  // Standard input or output is redirected to a file: the error stop neither prompts nor waits.
  virtual bool redirected() const { return false; }
  // The error stop's pause before its key wait, then every key already typed is dropped.
  virtual void pauseAndDiscardTypeahead() {}
  // The program has ended with `end`; `screen` is the final screen.
  virtual void finish(const ScreenModel& screen, const ProgramEnd& end) = 0;
};

}  // namespace tolvanek
