// A walk's own state: its stream and room, and handing the absorbed light
// over to the primitives.
#include "light/walk_context.h"

#include "geometry/primitive.h"
#include "geometry/trace_scene.h"
#include "light/light_balance.h"
#include "light/light_tallies.h"

namespace lumvera {

// Reserving only when the capacity falls short lets a reused context keep the room it already has.
// Balance and tallies are reset to null, so nothing is booked to them until the caller sets them
// again.
void PrepareWalk(WalkContext& walk, const FieldSettings& settings, const SkyTable& sky,
                 const MessageSink& messages, RandomStream* random) {
  walk.settings = &settings;
  walk.sky = &sky;
  walk.messages = &messages;
  walk.random = random;
  walk.balance = nullptr;
  walk.tallies = nullptr;
  if (walk.deposits.capacity() < DEPOSITS_HELD) walk.deposits.reserve(DEPOSITS_HELD);
}

void AddDeposits(const std::vector<Deposit>& deposits, const TraceScene& scene,
                 LightTallies* tallies, LightBalance* balance) {
  if (tallies != nullptr && tallies->counting) {
    // The records lie anywhere in memory: the tallies of those a few
    // deposits on are fetched while these are added.
    constexpr std::size_t AHEAD = 8;
    const std::size_t count = deposits.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Prefetches the tally slot and intensities of the deposit AHEAD places on. Balance records
      // are skipped because they index no primitive. With 20 deposits, i = 11 fetches deposit 19,
      // and later indices fetch nothing.
      if (i + AHEAD < count && deposits[i + AHEAD].record < FIRST_BALANCE_RECORD) {
        const std::uint32_t ahead = deposits[i + AHEAD].record;
        __builtin_prefetch(&tallies->absorbed[std::size_t{ahead} * tallies->samples], 1);
        __builtin_prefetch(scene.primitives[ahead]->intensity, 1);
      }
      const Deposit& d = deposits[i];
      if (d.record < FIRST_BALANCE_RECORD) [[likely]] {
        TallyAbsorbed(*tallies, d.record, d.sample, d.amount,
                      scene.primitives[d.record]->intensity);
      } else if (balance != nullptr) {
        AddToBalance(*balance, d, tallies);
      }
    }
    // Returning here keeps the plain loop below from adding the same amounts a second time.
    return;
  }
  for (const Deposit& d : deposits) {
    if (d.record < FIRST_BALANCE_RECORD) [[likely]] {
      scene.primitives[d.record]->intensity[d.sample] += d.amount;
    } else if (balance != nullptr) {
      AddToBalance(*balance, d, nullptr);
    }
  }
}

void FlushWalk(WalkContext& walk, const TraceScene& scene, std::int64_t& hits) {
  AddDeposits(walk.deposits, scene, walk.tallies, walk.balance);
  // Clearing after the hand-over, and zeroing hits once they are added, keeps a later flush from
  // counting either twice.
  walk.deposits.clear();
  hits += walk.hits;
  walk.hits = 0;
}

}  // namespace lumvera
