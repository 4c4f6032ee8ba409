// Lumvera's start, steps and end on rank 0 with the other ranks beside it.
#include "mpi/field_ranks.h"

#include <mpi.h>

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "comm/communication.h"
#include "field/field_messages.h"
#include "field/progress_report.h"
#include "field/run_field.h"
#include "field/specification_file.h"
#include "geometry/primitive.h"
#include "light/query_list.h"
#include "light/ray_blocks.h"
#include "light/walk_context.h"
#include "model/message.h"
#include "model/query.h"
#include "mpi/launcher.h"
#include "mpi/mpi_ranks.h"

namespace lumvera {

#ifndef LUMVERA_BUILD_ID
#define LUMVERA_BUILD_ID "unknown"
#endif

namespace {

// Rank 0 is the field the master talks to; the other ranks end with its steps.
int RunRankZero(int argc, char** argv, const MpiRanks& ranks, const BlockShare& share) {
  static LightScene scene;
  static FieldLink link;
  FieldHooks hooks;
  // The launcher, not the master, is this process's parent.
  hooks.linked = [](FieldLink& opened) { WatchMasterByProcessId(opened); };
  hooks.ready = [&ranks, &share](LightScene& ready) {
    if (ranks.ranks <= 1) return;
    if (RaysInBlocks(ready.settings)) {
      ready.share = &share;
    } else {
      LumveraMessage(StandardErrorSink(), MessageLevel::WARNING,
                     "%d ranks, but without the threads directive the rays are one stream: rank 0 "
                     "traces them alone.\n",
                     ranks.ranks);
    }
  };
  hooks.end_steps = [&ranks] { EndSteps(ranks); };
  hooks.end_ranks = [] { EndRanks(); };
  return RunField(scene, link, argc, argv, "Lumvera-mpi", hooks);
}

// A rank that cannot go on ends every rank: rank 0 would wait for its blocks.
int RunOtherRank(const MpiRanks& ranks, const BlockShare& share) {
  static LightScene scene;
  ConnectFieldScene(scene);
  scene.share = &share;
  Status status = ServeSteps(scene);
  if (!status.ok()) {
    std::fprintf(stderr, "%s - rank %d: %s\n", PROGRAM_NAME, ranks.rank, status.message.c_str());
    std::fflush(stderr);
    MPI_Abort(MPI_COMM_WORLD, 0);
  }
  EndRanks();
  return 1;
}

}  // namespace

std::string FieldBuildId() {
  // Records go between ranks as they lie in memory: their sizes are part of the build.
  char sizes[96];
  std::snprintf(sizes, sizeof sizes, "/%zu.%zu.%zu.%zu", sizeof(FieldSettings), sizeof(Primitive),
                sizeof(Query), sizeof(Deposit));
  return std::string(LUMVERA_BUILD_ID) + sizes;
}

int RunFieldRanks(int argc, char** argv, const std::string& build_id) {
#if defined(__GLIBC__)
  // As Lumvera: freed scenes stay with the process for the next step's.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
  // Started by a master with a launcher to go through: the ranks start from there.
  if (StartThroughLauncher(argc, argv)) return 0;
  MpiRanks ranks = {};
  if (!StartRanks(&argc, &argv, build_id, ranks)) return 0;
  const BlockShare share = RankShare(ranks);
  if (ranks.rank != 0) return RunOtherRank(ranks, share);
  return RunRankZero(argc, argv, ranks, share);
}

}  // namespace lumvera
