// The error stop: the message line of a failure, the key wait, and the end of the program.

#include <cstdio>
#include <string_view>

#include "console/console.h"

namespace tolvanek {
namespace {

std::string_view messageOf(int number) {
  switch (number) {
    case 5:
      return "Illegal function call";
    case 6:
      return "Overflow";
    case 7:
      return "Out of memory";
    case 13:
      return "Type mismatch";
    case 14:
      return "Out of string space";
    case 53:
      return "File not found";
    case 57:
      return "Device I/O error";
    case 63:
      return "Bad record number";
    case 67:
      return "Too many files";
    case 70:
      return "Permission denied";
    case 71:
      return "Disk not ready";
    case 72:
      return "Disk-media error";
    case 75:
      return "Path/File access error";
    case 76:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

// The place of a call as segment:offset: a hash of the source file's name and the line.
std::string addressOf(const SourceLocation& where) {
  std::string_view file = where.file_name();
  // Only the part after the last slash is hashed, so the directory a source file was built in does
  // not change its address.
  if (const auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  // This is the 32-bit FNV-1a hash; it relies on unsigned multiplication wrapping around.
  for (char c : file) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  // Folds the upper half of the hash into the lower, so all 32 bits affect the four digits
  // printed.
  const unsigned segment = (hash ^ (hash >> 16)) & 0xFFFF;
  const unsigned offset = where.line() & 0xFFFF;
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

}  // namespace

std::string_view errorMessageOf(int number) {
  return messageOf(number);
}

std::string errorLineOf(int number, const SourceLocation& where) {
  return std::string(messageOf(number)) + " in " + "module " + "TOLVANEK" + " at address " +
         addressOf(where);
}

std::string errorNoteOf(int number, const std::string& subject) {
  std::string note =
      "tolvanek: error " + std::to_string(number) + ": " + std::string(messageOf(number));
  if (!subject.empty()) note += ": " + subject;
  return note;
}

void Console::waitForAnyKey() {
  putText("Hit any key to return to system");
  // The prompt is already in the screen model at this point, so the screen handed over by show
  // includes it.
  platform_.pauseAndDiscardTypeahead();
  platform_.show(screen_, WaitReason::errorKey);
  platform_.nextKey();
  endLine();
}

void Console::errorStop(int number, Where where, const std::string& subject) {
  screen_.cursorShape = CursorShape::hidden;
  const std::string line = errorLineOf(number, where);
  endLine();
  // Written character by character because putText would apply its fit test; writeChar simply
  // carries on in the next row after column 80.
  for (char c : line) writeChar(static_cast<std::uint8_t>(c));
  endLine();
  if (!platform_.redirected()) {
    endLine();
    waitForAnyKey();
  }
  // The exception carries the printed line and a separate note. The subject appears only in the
  // note, never on the emulated screen.
  throw ProgramEnd{255, line, errorNoteOf(number, subject)};
}

void Console::breakStop() {
  screen_.cursorShape = CursorShape::hidden;
  if (!platform_.redirected()) {
    endLine();
    waitForAnyKey();
  }
  // Unlike an error stop, this ends with 0 and two empty texts.
  throw ProgramEnd{0, {}, {}};
}

}  // namespace tolvanek
