// The terminal's key decoding: any bytes the terminal sends, read by curses and decoded, give
// keys the line editor knows, bells or nothing: a character key is a typed code 32-255, or 0
// or 28-31 for a key the editor rings at, never a code of a control key (1-27); a control key
// is a letter, a function key F1-F12.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/terminal/curses_api.h"
#include "platform/terminal/key_decoding.h"

namespace {

int keyWriter = -1;

tolvanek::KeyDecoder& startCurses() {
  int ends[2];
  if (::pipe(ends) != 0) std::abort();
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  keyWriter = ends[1];
  std::FILE* in = ::fdopen(ends[0], "r");
  std::FILE* out = std::fopen("/dev/null", "w");
  if (newterm("xterm-256color", out, in) == nullptr) std::abort();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(0);
  static tolvanek::KeyDecoder decoder;
  return decoder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolvanek::KeyEvent;
  static tolvanek::KeyDecoder& decoder = startCurses();
  if (size > 4096) size = 4096;  // within what the pipe holds
  if (size > 0 && ::write(keyWriter, data, size) != static_cast<ssize_t>(size)) return 0;
  for (;;) {
    wint_t value = 0;
    const int status = wget_wch(stdscr, &value);
    if (status == ERR) break;
    const KeyEvent event = decoder.decode(status, value);
    if (event.kind != KeyEvent::Kind::key) continue;
    if (event.key.type == tolvanek::KeyType::character && event.key.code >= 1 &&
        event.key.code <= 27) {
      std::abort();
    }
    if (event.key.type == tolvanek::KeyType::control &&
        (event.key.code < 'A' || event.key.code > 'Z')) {
      std::abort();
    }
    if (event.key.type == tolvanek::KeyType::function &&
        (event.key.code < 1 || event.key.code > 12)) {
      std::abort();
    }
  }
  return 0;
}
