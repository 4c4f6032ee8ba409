// Entry point of Lumvera: open the link, read the specification file, run the
// steps of the master, close down.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "comm/comm_link.h"
#include "field/run_field.h"
#include "light/light_scene.h"

using namespace lumvera;

namespace {

// The field's one light scene and its link to the masters.
LightScene field_scene;
FieldLink field_link;

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Every step frees the last step's scene and builds one about as big: memory freed at
  // the top of the heap stays with the process, so the next scene does not fault it in.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
  return RunField(field_scene, field_link, argc, argv, "Lumvera");
}
