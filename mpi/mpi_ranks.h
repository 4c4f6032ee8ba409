// The field's ranks over MPI: their start with the check that they are one
// build, the block share that carries a step's scene and blocks between
// them, the other ranks' loop over the steps, and their end.
#pragma once

#include <cstdint>
#include <string>

#include "light/block_share.h"
#include "light/light_scene.h"
#include "lumvera/status.h"

namespace lumvera {

struct MpiRanks {
  int rank;
  int ranks;
};

// Starts MPI and checks that every rank runs the build `build_id`. False
// (MPI already ended, the reason said on rank 0) when they disagree or MPI
// cannot start.
bool StartRanks(int* argc, char*** argv, const std::string& build_id, MpiRanks& ranks);

// The share of this rank's blocks over MPI.
BlockShare RankShare(const MpiRanks& ranks);

// The other ranks: trace each step rank 0 hands over, until it says that the
// field ends. Fails when a step cannot be read or traced.
Status ServeSteps(LightScene& scene);

// Rank 0: tells the other ranks that the field ends.
void EndSteps(const MpiRanks& ranks);

// Ends MPI.
void EndRanks();

// The bytes this rank has received since it started: the steps' scenes (the
// other ranks) and the blocks' results (rank 0).
struct RankTraffic {
  std::uint64_t step_bytes;
  std::uint64_t block_bytes;
};
const RankTraffic& Traffic();

}  // namespace lumvera
