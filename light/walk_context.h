// What a ray walk writes while it runs, kept apart from the scene it reads:
// the random stream it draws from, its count of interactions and the light it
// has absorbed; and what it follows besides the tracing structure, the
// settings and the sky. Walks with contexts of their own can run on several
// threads at once over one scene.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/nearest_hit.h"
#include "light/random.h"
#include "lumvera/message.h"
#include "model/settings.h"

namespace lumvera {

struct LightBalance;
struct LightTallies;
struct SkyTable;
struct TraceScene;

// Light absorbed by a record in one spectrum sample at one interaction.
struct Deposit {
  std::uint32_t record;
  std::uint32_t sample;
  float amount;
};

// One search of the nearest hit as the walk made it.
struct SearchedSegment {
  float origin[3];
  float direction[3];
  float limit;             // the farthest a hit was looked for
  std::uint32_t excluded;  // the record the ray left, never struck again
};

// Deposits on this record and past it are not absorbed light but the step's
// light balance (light/light_balance.h).
constexpr std::uint32_t FIRST_BALANCE_RECORD = 0xFFFFFFFDu;

struct WalkContext {
  const FieldSettings* settings;
  const SkyTable* sky;
  const MessageSink* messages;  // what the walk has to say goes there
  RandomStream* random;         // the stream every draw of the walk comes from
  std::int64_t hits;            // ray-surface interactions
  std::uint32_t segment;        // serial of the current segment
  // The light absorbed, in the order it was absorbed. Adding it to the
  // primitives in that order gives every primitive the sums it would get
  // from one interaction after another.
  std::vector<Deposit> deposits;
  // True for a walk whose deposits may go to the primitives whenever they
  // pile up: one that is not a block among others.
  bool hands_over_early;
  // Set by an interaction that cannot go on (a lobe without an axis): the
  // walk's rays end, and the step fails with this text.
  const char* failure;
  // Where the walk's booked balance goes when it is handed over; null when
  // the step does not count one, and then nothing is booked.
  LightBalance* balance;
  // The exact tallies its deposits are counted in when handed over; null,
  // or not counting, for the primitives' sums alone.
  LightTallies* tallies = nullptr;
  // Where set, every search of a segment is added to it: the benchmarks
  // replay a run's searches through other tracers.
  std::vector<SearchedSegment>* searched = nullptr;
  // Where set, the first search of the next ray's walk is not made but taken
  // from here (a beam of rays searched together); the walk clears it.
  const Nearest* first_hit = nullptr;
};

// Sets what the walk follows and its stream, and gives its deposits their
// room.
void PrepareWalk(WalkContext& walk, const FieldSettings& settings, const SkyTable& sky,
                 const MessageSink& messages, RandomStream* random);

// Counts a new segment of a ray.
inline void NextSegment(WalkContext& walk) { ++walk.segment; }

// Deposits, one per sample, the light an interaction booked for a record.
inline void Absorb(WalkContext& walk, std::uint32_t record,
                   const float absorbed[MAX_SPECTRUM_SAMPLES]) {
  for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
    // Adding nothing changes no sum.
    if (absorbed[s] != 0.0f)
      walk.deposits.push_back({record, static_cast<std::uint32_t>(s), absorbed[s]});
  }
}

// Adds the deposits to the scene's primitives in order, and those booked for
// the balance to it (dropped without one); while the tallies count, to them
// (and to the sums they keep).
void AddDeposits(const std::vector<Deposit>& deposits, const TraceScene& scene,
                 LightTallies* tallies, LightBalance* balance);

// Adds the walk's deposits and its interactions to the primitives and the
// step's `hits`, and empties both.
void FlushWalk(WalkContext& walk, const TraceScene& scene, std::int64_t& hits);

// The deposits a walk may hold before it hands them over: enough to keep the
// hand-over rare, few enough to keep its memory small.
constexpr std::size_t DEPOSITS_HELD = 1 << 16;

// Hands the deposits over when they have piled up and the walk may.
inline void KeepDepositsFew(WalkContext& walk, const TraceScene& scene) {
  if (walk.hands_over_early && walk.deposits.size() >= DEPOSITS_HELD) {
    AddDeposits(walk.deposits, scene, walk.tallies, walk.balance);
    walk.deposits.clear();
  }
}

}  // namespace lumvera
