// The whole of lumvera-sky: options, table, file and report.
#pragma once

namespace lumvera {

constexpr const char* SKY_PROGRAM_NAME = "lumvera-sky";

// Exit statuses: 0 done, 1 a failure the user can act on (said on stderr), 2 a command
// line that cannot be used.
int RunLumveraSky(int argc, char** argv);

}  // namespace lumvera
