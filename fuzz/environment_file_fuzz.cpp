// Fuzz target: the environment file, read into one connection record as a
// field process reads it or, when the first byte is odd, as a master does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "comm/communication.h"
#include "fuzz/fuzz_input.h"

using namespace lumvera;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CommLink link;
  static env_field record;
  InitializeConnection(&record);
  // The master side keeps owned copies of the command and the formats.
  record.role = size > 0 && (data[0] & 1) ? ROLE_MASTER_SIDE : ROLE_FIELD_SIDE;
  std::FILE* file = OpenFuzzInput(data, size);
  if (file == nullptr) return 0;
  ReadEnvironmentStream(link, &record, file);
  std::fclose(file);
  // What the rest of the link relies on, whatever the file said.
  if (record.chunk_limit <= 0 || record.comm_type > COMM_SOCKETS) std::abort();
  for (const TurtleItemFormat& item : record.turtle_items) {
    if (item.conversions < 0 || item.conversions > 3 || item.prefix_length < 0) std::abort();
  }
  ReleaseConnectionStrings(&record);
  return 0;
}
