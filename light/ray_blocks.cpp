// Blocks of rays on worker threads, merged in block order.
#include "light/ray_blocks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "geometry/trace_scene.h"
#include "light/random.h"
#include "light/walk_context.h"

RunPlace current_run = {0, 0};

namespace {

// What a block hands to the merge: its tally, the light it absorbed, in
// order, and its interactions.
struct BlockResult {
  BlockTally tally;
  std::vector<Deposit> deposits;
  std::int32_t hits;
};

// One walk per worker, kept from run to run so that their arrays are
// allocated once per scene size.
std::vector<WalkContext> worker_walks;

// At most this many blocks per worker may wait for an earlier block to be
// merged, which bounds the memory that waiting tallies take.
constexpr std::uint64_t WAITING_BLOCKS_PER_WORKER = 4;

void Merge(const TraceScene& scene, const BlockResult& result, const MergeBlock& merge) {
  AddDeposits(result.deposits, scene);
  hits += result.hits;
  merge(result.tally);
}

// Blocks handed out in order, and their results merged in order.
struct BlockQueue {
  std::mutex lock;
  std::condition_variable merged;
  std::uint64_t next_block = 0;
  std::uint64_t next_merge = 0;
  std::map<std::uint64_t, BlockResult> waiting;
};

void Work(const TraceScene& scene, std::uint64_t first_block, std::uint64_t count,
          const TraceBlock& trace, const MergeBlock& merge, WalkContext& walk, BlockQueue& queue,
          std::uint64_t window) {
  for (;;) {
    std::uint64_t block;
    {
      std::unique_lock<std::mutex> hold(queue.lock);
      queue.merged.wait(hold, [&] {
        return queue.next_block >= count || queue.next_block < queue.next_merge + window;
      });
      if (queue.next_block >= count) return;
      block = queue.next_block++;
    }
    RandomStream stream = BlockStream({current_run.step, current_run.run, first_block + block});
    PrepareWalk(walk, &stream);
    BlockResult result = {};
    trace(block, walk, result.tally);
    result.deposits.assign(walk.deposits.begin(), walk.deposits.end());
    walk.deposits.clear();
    result.hits = walk.hits;
    walk.hits = 0;

    std::lock_guard<std::mutex> hold(queue.lock);
    queue.waiting.emplace(block, std::move(result));
    for (auto next = queue.waiting.find(queue.next_merge); next != queue.waiting.end();
         next = queue.waiting.find(queue.next_merge)) {
      Merge(scene, next->second, merge);
      queue.waiting.erase(next);
      ++queue.next_merge;
    }
    queue.merged.notify_all();
  }
}

}  // namespace

int BlockThreads() {
  // The per-ray trace lines come out in order only from one thread.
  if (field_settings.verbose == 2) return 1;
  if (field_settings.threads > 0) return field_settings.threads;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

void RunBlocks(const TraceScene& scene, std::uint64_t first_block, std::uint64_t count,
               const TraceBlock& trace, const MergeBlock& merge) {
  if (count == 0) return;
  const int threads =
      static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(BlockThreads()), count));
  if (worker_walks.size() < static_cast<std::size_t>(threads)) worker_walks.resize(threads);
  BlockQueue queue;
  const std::uint64_t window = WAITING_BLOCKS_PER_WORKER * static_cast<std::uint64_t>(threads);
  if (threads == 1) {
    Work(scene, first_block, count, trace, merge, worker_walks[0], queue, window);
    return;
  }
  std::vector<std::thread> workers;
  workers.reserve(threads - 1);
  for (int w = 1; w < threads; ++w) {
    workers.emplace_back(Work, std::cref(scene), first_block, count, std::cref(trace),
                         std::cref(merge), std::ref(worker_walks[w]), std::ref(queue), window);
  }
  Work(scene, first_block, count, trace, merge, worker_walks[0], queue, window);
  for (std::thread& worker : workers) worker.join();
}
