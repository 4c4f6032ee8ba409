// Lumvera-mpi as a rank of another build would be: the same program with
// another build id, which rank 0 must refuse.
#include "mpi/field_ranks.h"

using namespace lumvera;

int main(int argc, char** argv) { return RunFieldRanks(argc, argv, FieldBuildId() + "-other"); }
