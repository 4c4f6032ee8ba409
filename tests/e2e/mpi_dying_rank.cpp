// A rank of Lumvera-mpi that dies, killed, as it sends its first block: a
// rank lost in the middle of a step.
#include <csignal>

#include "light/light_scene.h"
#include "mpi/field_ranks.h"
#include "mpi/mpi_ranks.h"

using namespace lumvera;

int main(int argc, char** argv) {
  MpiRanks ranks = {};
  if (!StartRanks(&argc, &argv, FieldBuildId(), ranks)) return 0;
  BlockShare share = RankShare(ranks);
  share.send = [](const BlockResult&) {
    std::raise(SIGKILL);
    return Status{};
  };
  static LightScene scene;
  scene.share = &share;
  ServeSteps(scene);
  EndRanks();
  return 1;
}
