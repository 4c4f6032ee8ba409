// Lumvera-mpi started by a master with the launcher switch becomes the MPI
// launcher, which starts the ranks of the same program.
#pragma once

namespace lumvera {

// Without the switch, returns false and changes nothing. With it, replaces
// this process by the launcher; returns true only when that failed, with the
// message said.
bool StartThroughLauncher(int argc, char** argv);

}  // namespace lumvera
