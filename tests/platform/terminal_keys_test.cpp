// The terminal's keys: the bytes a terminal sends for each key, read by curses on a
// pseudo-terminal as the program reads them, and curses' own key codes, each to its Key; and
// the terminal reports that are no keys at all.

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/curses_api.h"
#include "platform/terminal/key_decoding.h"
#include "platform/terminal/terminal_detection.h"

namespace tolvanek {
namespace {

// curses started on a pseudo-terminal in the program's modes; `type` bytes at the terminal's
// end and read back the keys.
class PseudoTerminal {
 public:
  explicit PseudoTerminal(const char* term) {
    std::setlocale(LC_CTYPE, "C.UTF-8");  // as the program takes it from a UTF-8 environment
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    if (openpty(&terminal_, &program_, nullptr, nullptr, &size) != 0) return;
    output_ = fdopen(dup(program_), "w");
    input_ = fdopen(dup(program_), "r");
    screen_ = newterm(term, output_, input_);
    if (!screen_) return;
    set_term(screen_);
    raw();
    noecho();
    nonl();
    set_escdelay(25);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    decoder_.emplace();
  }
  ~PseudoTerminal() {
    if (screen_) {
      endwin();
      delscreen(screen_);
    }
    if (output_) std::fclose(output_);
    if (input_) std::fclose(input_);
    if (terminal_ >= 0) close(terminal_);
    if (program_ >= 0) close(program_);
  }
  bool started() const { return decoder_.has_value(); }

  // The key events curses makes of `bytes`, read until nothing more comes.
  std::vector<KeyEvent> type(const std::string& bytes) {
    [[maybe_unused]] const ssize_t written = write(terminal_, bytes.data(), bytes.size());
    std::vector<KeyEvent> events;
    wtimeout(stdscr, 60);
    for (;;) {
      wint_t value = 0;
      const int status = wget_wch(stdscr, &value);
      if (status == ERR) break;
      events.push_back(decoder_->decode(status, value));
    }
    return events;
  }

 private:
  int terminal_ = -1;
  int program_ = -1;
  FILE* output_ = nullptr;
  FILE* input_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::optional<KeyDecoder> decoder_;
};

struct TypedKey {
  const char* name;
  std::string bytes;
  Key key;
};

const std::vector<TypedKey> kTypedKeys = {
    {"Enter", "\r", namedKey(KeyType::enter)},
    {"Ctrl+J", "\n", controlKey('J')},
    {"Tab", "\t", namedKey(KeyType::tab)},
    {"Backspace as DEL", "\x7f", namedKey(KeyType::backspace)},
    {"Esc alone", "\x1b", namedKey(KeyType::esc)},
    {"Ctrl+A", "\x01", controlKey('A')},
    {"Ctrl+C", "\x03", controlKey('C')},
    {"Ctrl+Z", "\x1a", controlKey('Z')},
    {"Ctrl+backslash", "\x1c", characterKey(0x1c)},
    {"a", "a", characterKey('a')},
    {"e acute", "\xc3\xa9", characterKey(130)},
    {"pound sign", "\xc2\xa3", characterKey(156)},
    {"Left", "\x1b[D", namedKey(KeyType::left)},
    {"Right", "\x1b[C", namedKey(KeyType::right)},
    {"Up", "\x1b[A", namedKey(KeyType::up)},
    {"Down", "\x1b[B", namedKey(KeyType::down)},
    {"Left (application mode)", "\x1bOD", namedKey(KeyType::left)},
    {"Down (application mode)", "\x1bOB", namedKey(KeyType::down)},
    {"Home", "\x1b[H", namedKey(KeyType::home)},
    {"End", "\x1b[F", namedKey(KeyType::end)},
    {"Home (application mode)", "\x1bOH", namedKey(KeyType::home)},
    {"End (application mode)", "\x1bOF", namedKey(KeyType::end)},
    {"Ins", "\x1b[2~", namedKey(KeyType::ins)},
    {"Del", "\x1b[3~", namedKey(KeyType::del)},
    {"PgUp", "\x1b[5~", namedKey(KeyType::pageUp)},
    {"PgDn", "\x1b[6~", namedKey(KeyType::pageDown)},
    {"F1", "\x1bOP", Key{KeyType::function, 1}},
    {"F5", "\x1b[15~", Key{KeyType::function, 5}},
    {"F12", "\x1b[24~", Key{KeyType::function, 12}},
    {"Ctrl+Left", "\x1b[1;5D", namedKey(KeyType::ctrlLeft)},
    {"Ctrl+Right", "\x1b[1;5C", namedKey(KeyType::ctrlRight)},
    {"Ctrl+Home", "\x1b[1;5H", namedKey(KeyType::ctrlHome)},
    {"Ctrl+End", "\x1b[1;5F", namedKey(KeyType::ctrlEnd)},
    {"Ctrl+Left (rxvt)", "\x1bOd", namedKey(KeyType::ctrlLeft)},
    {"Ctrl+End (rxvt)", "\x1b[8^", namedKey(KeyType::ctrlEnd)},
    {"Shift+Tab", "\x1b[Z", characterKey(0)},
};

// Where the terminal description has the keys (xterm) and where it lacks the modified ones
// (screen, whose descriptions tmux users have too).
class TypedKeysTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TypedKeysTest, EachKeysBytesBecomeItsKey) {
  PseudoTerminal terminal(GetParam());
  ASSERT_TRUE(terminal.started()) << "curses does not start on a pseudo-terminal";
  for (const TypedKey& typed : kTypedKeys) {
    const std::vector<KeyEvent> events = terminal.type(typed.bytes);
    ASSERT_EQ(events.size(), 1u) << typed.name;
    EXPECT_EQ(events[0].kind, KeyEvent::Kind::key) << typed.name;
    EXPECT_EQ(events[0].key, typed.key) << typed.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TypedKeysTest, ::testing::Values("xterm-256color", "screen"));

TEST(TypedKeys, ScreenHomeAndEndBecomeTheirKeys) {
  PseudoTerminal terminal("screen");
  ASSERT_TRUE(terminal.started());
  const std::vector<KeyEvent> events = terminal.type("\x1b[1~\x1b[4~");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, namedKey(KeyType::home));
  EXPECT_EQ(events[1].key, namedKey(KeyType::end));
}

// Backspace sends DEL on most terminals, which their descriptions say; where a description says
// Ctrl+H (vt100), DEL reaches the program as a plain byte and must still be Backspace.
TEST(TypedKeys, DelIsBackspaceWhereverBackspaceSendsIt) {
  const struct {
    const char* term;
    Key ctrlH;
  } cases[] = {{"xterm-256color", controlKey('H')}, {"vt100", namedKey(KeyType::backspace)}};
  for (const auto& item : cases) {
    PseudoTerminal terminal(item.term);
    ASSERT_TRUE(terminal.started()) << item.term;
    const std::vector<KeyEvent> events = terminal.type("\x7f\x08");
    ASSERT_EQ(events.size(), 2u) << item.term;
    EXPECT_EQ(events[0].key, namedKey(KeyType::backspace)) << item.term;
    EXPECT_EQ(events[1].key, item.ctrlH) << item.term;
  }
}

TEST(TypedKeys, ACharacterCodePage437LacksRingsTheBell) {
  PseudoTerminal terminal("xterm-256color");
  ASSERT_TRUE(terminal.started());
  const std::vector<KeyEvent> events = terminal.type("\xe2\x82\xac");  // the euro sign
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, KeyEvent::Kind::bell);
}

// curses' key codes, as some terminal descriptions name keys (the keypad's corners, Find and
// Select, Break), each to its Key.
TEST(CursesKeyCodes, EachCodeBecomesItsKey) {
  PseudoTerminal terminal("xterm-256color");
  ASSERT_TRUE(terminal.started());
  const KeyDecoder decoder;
  const struct {
    int code;
    Key key;
  } cases[] = {
      {KEY_ENTER, namedKey(KeyType::enter)},
      {KEY_BACKSPACE, namedKey(KeyType::backspace)},
      {KEY_DC, namedKey(KeyType::del)},
      {KEY_IC, namedKey(KeyType::ins)},
      {KEY_LEFT, namedKey(KeyType::left)},
      {KEY_RIGHT, namedKey(KeyType::right)},
      {KEY_UP, namedKey(KeyType::up)},
      {KEY_DOWN, namedKey(KeyType::down)},
      {KEY_HOME, namedKey(KeyType::home)},
      {KEY_A1, namedKey(KeyType::home)},
      {KEY_FIND, namedKey(KeyType::home)},
      {KEY_END, namedKey(KeyType::end)},
      {KEY_C1, namedKey(KeyType::end)},
      {KEY_SELECT, namedKey(KeyType::end)},
      {KEY_PPAGE, namedKey(KeyType::pageUp)},
      {KEY_A3, namedKey(KeyType::pageUp)},
      {KEY_NPAGE, namedKey(KeyType::pageDown)},
      {KEY_C3, namedKey(KeyType::pageDown)},
      {KEY_BREAK, namedKey(KeyType::ctrlBreak)},
      {KEY_F(1), Key{KeyType::function, 1}},
      {KEY_F(12), Key{KeyType::function, 12}},
      {KEY_F(13), characterKey(0)},
      {KEY_B2, characterKey(0)},
      {KEY_SLEFT, characterKey(0)},
  };
  for (const auto& item : cases) {
    const KeyEvent event = decoder.decode(KEY_CODE_YES, static_cast<wint_t>(item.code));
    EXPECT_EQ(event.kind, KeyEvent::Kind::key) << "code " << item.code;
    EXPECT_EQ(event.key, item.key) << "code " << item.code;
  }
  EXPECT_EQ(decoder.decode(KEY_CODE_YES, KEY_RESIZE).kind, KeyEvent::Kind::resize);
  EXPECT_EQ(decoder.decode(ERR, 0).kind, KeyEvent::Kind::none);
}

// The answers a terminal gives to the start-up queries, among keys typed meanwhile.
TEST(TerminalReports, AnswersAreToldApartFromTypedKeys) {
  const struct {
    const char* name;
    std::string input;
    std::string deviceAttributes;
    bool positionReported;
    std::string typed;
  } cases[] = {
      {"both answers", "\x1b[?62;4c\x1b[24;80R", "\x1b[?62;4c", true, ""},
      {"only the position", "\x1b[5;1R", "", true, ""},
      {"keys before, between and after", "1\x1b[?1;2c2\r\x1b[1;1R3", "\x1b[?1;2c", true, "12\r3"},
      {"an arrow key is typed", "\x1b[D\x1b[3;4R", "", true, "\x1b[D"},
      {"one number and R is a key (F3), not a position", "\x1b[5R", "", false, "\x1b[5R"},
      {"an answer cut short", "\x1b[?62;", "", false, "\x1b[?62;"},
      {"nothing", "", "", false, ""},
  };
  for (const auto& item : cases) {
    const TerminalAnswers answers = sortTerminalInput(item.input);
    EXPECT_EQ(answers.deviceAttributes, item.deviceAttributes) << item.name;
    EXPECT_EQ(answers.positionReported, item.positionReported) << item.name;
    EXPECT_EQ(answers.typed, item.typed) << item.name;
  }
}

}  // namespace
}  // namespace tolvanek
