// Reading a module written as on the link, symbol and "(value,...)", and the rule
// that says whether a following module brings a data block.
#include <cstdlib>
#include <cstring>

#include "comm/communication.h"
#include "text/number_text.h"

namespace lumvera {

int ParseModuleChecked(const CommLink& link, char** cursor, CommModule* module, bool* unmatched) {
  *unmatched = false;
  module->parameter_count = 0;
  char* text = *cursor;
  char first = *text;
  module->symbol[0] = first;
  module->symbol[1] = '\0';
  module->symbol[2] = '\0';
  if (first == '\0') return 0;
  ++text;
  if ((first == '~' || first == '@') && *text != '\0') {
    module->symbol[1] = *text;
    ++text;
  }
  *cursor = text;
  if (*text != '(') return static_cast<unsigned char>(first);

  char* close = std::strchr(text + 1, ')');
  if (close == nullptr) {
    CommMessage(link, "field - warning: Unmatched parenthesis.\n");
    *unmatched = true;
    return 0;
  }
  *close = '\0';
  // Past the parenthesis even after a warning, so the following module can be read.
  *cursor = close + 1;
  char* slot = text + 1;
  for (;;) {
    if (module->parameter_count == MAX_MODULE_PARAMETERS) {
      CommMessage(link, "field - warning: Too many parameters in module.\n");
      return 0;
    }
    char* comma = std::strchr(slot, ',');
    if (comma != nullptr) *comma = '\0';
    ModuleParameter& parameter = module->parameters[module->parameter_count++];
    parameter.is_set = *slot != '\0' ? 1 : 0;
    parameter.value = parameter.is_set ? ReadFloatPrefix(slot, nullptr) : 0.0f;
    if (comma == nullptr) break;
    slot = comma + 1;
  }
  return static_cast<unsigned char>(first);
}

int ParseModule(const CommLink& link, char** cursor, CommModule* module) {
  bool unmatched = false;
  return ParseModuleChecked(link, cursor, module, &unmatched);
}

int IsModuleInterpreted(const env_field* connection, const CommModule* module) {
  if (!connection->following_module || module->symbol[0] == '\0') return 0;
  std::uint8_t mask = connection->interpret_mask[static_cast<unsigned char>(module->symbol[0])];
  if (mask & INTERPRET_ALWAYS) return 1;
  int n = module->parameter_count;
  return n >= 0 && n <= 6 && (mask & (0x40 >> n)) != 0 ? 1 : 0;
}

}  // namespace lumvera
