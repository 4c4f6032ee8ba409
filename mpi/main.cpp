// Entry point of Lumvera-mpi: Lumvera whose rays several MPI ranks trace.
#include "mpi/field_ranks.h"

using namespace lumvera;

int main(int argc, char** argv) { return RunFieldRanks(argc, argv, FieldBuildId()); }
