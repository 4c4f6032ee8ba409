// Writing the directives' reference from the directive table, so the page says what the
// reader does.
#include "tools/reference_page/directive_page.h"

#include "specification/directive_table.h"

namespace lumvera {

namespace {

// Wraps the text in backticks so the Markdown page shows it as inline code.
std::string Code(const std::string& text) { return "`" + text + "`"; }

// "on, yes" from "on yes".
std::string Words(const char* list) {
  // Stops at the first empty word NextWord returns, so an empty list gives an empty string; each
  // word is set as code and joined by ", ", so "on yes" gives "`on`, `yes`".
  std::string words;
  const char* cursor = list;
  for (std::string word = NextWord(&cursor); !word.empty(); word = NextWord(&cursor))
    words += (words.empty() ? "" : ", ") + Code(word);
  return words;
}

// What lumvera-run accepts beyond the form of the arguments; empty when nothing.
std::string Accepted(const Directive& directive) {
  std::string text;
  if (directive.words != nullptr) {
    text = Words(directive.words);
    // The default words are appended only after an accepted list, joined by "; ".
    if (directive.default_words != nullptr)
      text += "; " + Words(directive.default_words) + " keep the default";
  }
  // With more than one setting, each range is prefixed with its setting's name so the reader can
  // tell which setting it bounds; with one, the name is left out. This reads the second element,
  // so settings must hold at least two.
  const bool several = directive.settings[1].name != nullptr;
  for (const SettingField& field : directive.settings) {
    // Unnamed fields end or pad the settings and add nothing; a field whose RangeText is empty
    // also adds nothing.
    if (field.name == nullptr) continue;
    const std::string range = RangeText(field.range);
    if (range.empty()) continue;
    text += (text.empty() ? "" : "; ") + (several ? Code(field.name) + " " : std::string()) + range;
  }
  return text;
}

// Named settings joined by ", "; empty when there are none, so Section leaves out the "Sets" line.
std::string Settings(const Directive& directive) {
  std::string text;
  for (const SettingField& field : directive.settings) {
    if (field.name == nullptr) continue;
    text += (text.empty() ? "" : ", ") + Code(field.name);
  }
  return text;
}

std::string Section(const Directive& directive) {
  std::string text = "### " + Code(directive.keyword) + "\n\n";
  text += "- Arguments: " + std::string(directive.arguments) + "\n";
  // The Units line appears only when units is non-empty; the Accepted and Sets lines below follow
  // the same rule. The effect closes the section after a blank line.
  if (directive.units[0] != '\0') text += "- Units: " + std::string(directive.units) + "\n";
  text += "- Default: " + DefaultText(directive) + "\n";
  const std::string accepted = Accepted(directive);
  if (!accepted.empty()) text += "- Accepted: " + accepted + "\n";
  const std::string settings = Settings(directive);
  if (!settings.empty()) text += "- Sets: " + settings + "\n";
  return text + "\n" + directive.effect + "\n\n";
}

}  // namespace

std::string DirectiveReference() {
  // The overview table comes first, one row per directive in table order, then a blank line so
  // Markdown ends the table before the first heading, then the sections in the same order.
  std::string text = "| Directive | Arguments | Default |\n|---|---|---|\n";
  for (const Directive& directive : DIRECTIVES)
    text += "| " + Code(directive.keyword) + " | " + directive.arguments + " | " +
            DefaultText(directive) + " |\n";
  text += "\n";
  for (const Directive& directive : DIRECTIVES) text += Section(directive);
  return text;
}

bool ReplaceDirectiveReference(const std::string& page, const std::string& reference,
                               std::string& replaced) {
  // Each marker's first occurrence is used, and a page whose end marker comes before its begin
  // marker is refused.
  const std::size_t begin = page.find(DIRECTIVES_BEGIN);
  const std::size_t end = page.find(DIRECTIVES_END);
  if (begin == std::string::npos || end == std::string::npos || end < begin) return false;
  const std::size_t after_begin = begin + std::string(DIRECTIVES_BEGIN).size();
  // Both markers are kept: the text runs to just after the begin marker, then the reference, then
  // everything from the end marker on, so a page written once can be rewritten again.
  replaced = page.substr(0, after_begin) + reference + page.substr(end);
  return true;
}

}  // namespace lumvera
