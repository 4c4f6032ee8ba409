// lumvera-sky: writes a sky file for Lumvera from a sky model.
#include "tools/sky/sky_program.h"

using namespace lumvera;

int main(int argc, char** argv) { return RunLumveraSky(argc, argv); }
