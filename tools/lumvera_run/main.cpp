// lumvera-run: the light that each organ of an OBJ canopy absorbs, with Lumvera as field.
#include "tools/lumvera_run/run_program.h"

using namespace lumvera;

int main(int argc, char** argv) { return RunLumveraRun(argc, argv); }
