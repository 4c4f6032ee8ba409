// Reading one specification file: its lines, counted, the state of one
// directive's reading, and what a check learns from it besides the settings.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "lumvera/status.h"
#include "model/message.h"
#include "specification/directive_table.h"
#include "text/tokenizer.h"

namespace lumvera {

struct LightScene;

// Separators of a directive's name: blanks belong to the name.
inline constexpr const char* NAME_SEPARATORS = "\t:";
// Separators of a directive's arguments (set A), and set A plus the letter x
// so that 10x10x5 reads as three numbers (set X). A carriage return counts as
// part of the line end, so files written with CR LF read the same.
inline constexpr const char* SEPARATORS_A = ",; \t:\r\n";
inline constexpr const char* SEPARATORS_X = ",; \t:\r\nx";
// Separators of the five numbers of a material sample.
inline constexpr const char* MATERIAL_SEPARATORS = ",;() \t:\r\n";

// Lines are read with this limit, the terminator included; a longer line is
// read as several.
constexpr int SPECIFICATION_LINE_SIZE = 255;

struct SpecificationProblem {
  int line;
  std::string text;
};

// What lumvera-run learns from a specification file besides the settings: every
// value Lumvera would correct, skip or not understand, with its line.
struct SpecificationCheck {
  std::vector<SpecificationProblem> problems;
  int directive_lines[DIRECTIVE_COUNT] = {};  // line of each directive's last use, 0: absent
  std::string obstacles;                      // file names as written, the last of each
  std::string sky_file;
};

// A line that lumvera-run leaves out of the copy Lumvera reads: empty, blank, or
// with "#" as its first character after blanks. (Lumvera itself has no comments.)
bool IsCommentLine(const char* line);

// The lines of a specification file, read in pieces of at most
// SPECIFICATION_LINE_SIZE - 1 characters as Lumvera reads them.
struct SpecificationLines {
  std::FILE* file;
  bool skip_comments;   // pass over comment lines whole, as lumvera-run's copy does
  int line_number = 0;  // of the last piece read
  bool at_line_start = true;
};

// The next piece into piece (SPECIFICATION_LINE_SIZE bytes); false at the end.
bool NextSpecificationPiece(SpecificationLines& lines, char* piece);

struct SpecificationReading {
  LightScene& scene;  // what the directives set
  SpecificationLines lines;
  bool open_named_files;
  SpecificationCheck* check;  // null while Lumvera reads: its messages are printed
  int per_sample_line = 0;    // first directive that read per-sample values, 0 none
  Status status = {};         // a failure that ends the reading (memory ran out)
};

// One directive being read: its row and the rest of its line.
struct DirectiveReading {
  SpecificationReading& file;
  int index;  // into DIRECTIVES
  char** cursor;
};

// Notes a problem of the current line for the check, after the directive's name.
void NoteProblem(const DirectiveReading& reading, const std::string& text);

// Lumvera's own message ("Lumvera - " and the text), printed only when no check
// collects the problems instead.
void ReaderMessage(const SpecificationReading& reading, const char* format, ...)
    LUMVERA_PRINTF(2, 3);

// Number kinds of arguments, converted as atoi, atol and atof would.
enum class NumberKind { INT, LONG, FLOAT };

// Takes the next argument token, meant as a number of that kind; false when the
// line has none. The caller converts it as Lumvera always has; the check notes a
// token that is not wholly a number of that kind, or one outside range (what
// names the value in that note).
bool TakeNumber(const DirectiveReading& reading, const char* separators, NumberKind kind,
                const ValueRange& range, const std::string& what, const char*& token);

// The separator characters of a set.
const char* SeparatorCharacters(Separators separators);

// The readers that rows of the table name.
void ReadNumberArguments(DirectiveReading& reading);
void ReadSwitch(DirectiveReading& reading);
void ReadChoice(DirectiveReading& reading);
void ReadGridSize(DirectiveReading& reading);
void ReadSeed(DirectiveReading& reading);
void ReadObstacles(DirectiveReading& reading);
void ReadSkyFileName(DirectiveReading& reading);
void ReadLeafMaterialTop(DirectiveReading& reading);
void ReadLeafMaterialBottom(DirectiveReading& reading);
void ReadNewMaterial(DirectiveReading& reading);
void ReadSpectrumSamples(DirectiveReading& reading);
void ReadSourceSpectrum(DirectiveReading& reading);
void ReadRaysFromObjects(DirectiveReading& reading);
void ReadMaterialParameter(DirectiveReading& reading);
void ReadNumberOfRuns(DirectiveReading& reading);
void ReadLightSource(DirectiveReading& reading);
void ReadThreads(DirectiveReading& reading);

}  // namespace lumvera
