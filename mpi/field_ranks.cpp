// Lumvera's start, steps and end on rank 0 with the other ranks beside it.
#include "mpi/field_ranks.h"

#include <mpi.h>

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "comm/communication.h"
#include "field/field_messages.h"
#include "field/process_data.h"
#include "field/progress_report.h"
#include "field/query_list.h"
#include "field/specification_file.h"
#include "geometry/primitive.h"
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

// A fatal error on rank 0: the other ranks end too, then the message, status 0.
int FailField(const MpiRanks& ranks, const Status& status) {
  EndSteps(ranks);
  EndRanks();
  std::fprintf(stderr, "%s\n", status.message.c_str());
  std::fflush(stderr);
  return 0;
}

int RunRankZero(int argc, char** argv, const MpiRanks& ranks, const BlockShare& share) {
  static LightScene scene;
  ConnectFieldScene(scene);
  static FieldLink link;
  const std::string program_name = argc > 0 && argv[0] != nullptr ? argv[0] : "Lumvera-mpi";
  Status status = FieldInitialize(link, &argc, &argv);
  if (!status.ok()) {
    FieldTerminate(link);
    return FailField(ranks, status);
  }
  // The launcher, not the master, is this process's parent.
  WatchMasterByProcessId(link);
  if (TakeProgressSwitch(argc, argv)) EnableProgressReports(scene, PROGRESS_INTERVAL_SECONDS);
  if (argc < 2) {
    PrintUsage();
    EndSteps(ranks);
    EndRanks();
    return 0;
  }
  status = ReadSpecificationFile(scene, argv[1]);
  if (!status.ok()) return FailField(ranks, status);
  if (ranks.ranks > 1) {
    if (RaysInBlocks(scene.settings)) {
      scene.share = &share;
    } else {
      LumveraMessage(StandardErrorSink(), MessageLevel::WARNING,
                     "%d ranks, but without the threads directive the rays are one stream: rank 0 "
                     "traces them alone.\n",
                     ranks.ranks);
    }
  }
  std::fprintf(stderr, "Field process %s initialized.\n", program_name.c_str());
  status = ProcessData(scene, link);
  if (!status.ok()) return FailField(ranks, status);
  EndSteps(ranks);
  FreeGridAndQueries(scene);
  std::fprintf(stderr, "Field process %s exiting.\n", program_name.c_str());
  FieldTerminate(link);
  EndRanks();
  return 1;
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
