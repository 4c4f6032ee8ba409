// The switch by which a master has Lumvera-mpi start itself through an MPI
// launcher: "--launcher "mpirun -n 4"". The program takes it off, adds its own
// path and the other arguments to the launcher's words and becomes the
// launcher, which starts the ranks.
#pragma once

namespace lumvera {

constexpr const char* LAUNCHER_SWITCH = "--launcher";

}  // namespace lumvera
