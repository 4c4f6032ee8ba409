// The field's lines on its standard error stream as lumvera-run passes them on: its
// progress reports taken out, its start and end notes shown only when not quiet,
// everything else (its warnings and errors) with a prefix, and a flood of lines of
// one shape cut short.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace lumvera {

constexpr const char* FIELD_LINE_PREFIX = "lumvera-run: field: ";
// Lines of one shape (the same text but for its numbers) shown before the rest are
// only counted.
constexpr int LINES_OF_A_SHAPE = 3;

// OWN: a line of lumvera-run itself, written while the field's stream was ours.
enum class FieldLineKind { PROGRESS, NOTE, MESSAGE, OWN };

struct FieldLine {
  FieldLineKind kind = FieldLineKind::MESSAGE;
  std::uint64_t done = 0;  // a progress report's rays
  std::uint64_t total = 0;
};

// A line without its line end.
FieldLine ReadFieldLine(const std::string& line);

struct MessageFilter {
  bool quiet = false;
  bool notes = true;       // the start and end notes; off where several fields run in turn
  bool cut_floods = true;  // off when the user asked Lumvera for its verbose lines
  std::map<std::string, int> shapes_seen;
  std::uint64_t left_out = 0;
};

// The text to show for a note or message line (line end included), "" for none.
std::string FilterFieldLine(MessageFilter& filter, const std::string& line, FieldLineKind kind);

// The last line of a run: how many lines were left out; "" when none were.
std::string LeftOutNote(const MessageFilter& filter);

}  // namespace lumvera
