// The whole of lumvera-run: options, scene, field session, table, CSV and picture.
#pragma once

namespace lumvera {

// Exit statuses: 0 done, 1 a failure the user can act on (said on stderr), 2 a command
// line that cannot be used.
int RunLumveraRun(int argc, char** argv);

}  // namespace lumvera
