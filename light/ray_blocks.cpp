// Blocks of rays on worker threads, merged in block order.
#include "light/ray_blocks.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "light/light_scene.h"
#include "light/random.h"
#include "light/walk_context.h"

namespace {

// What a block hands to the merge: its tally, the light it absorbed, in
// order, and its interactions; or the failure that ended its walk.
struct BlockResult {
  BlockTally tally;
  std::vector<Deposit> deposits;
  std::int32_t hits;
  const char* failure;
};

// At most this many blocks per worker may wait for an earlier block to be
// merged, which bounds the memory that waiting tallies take.
constexpr std::uint64_t WAITING_BLOCKS_PER_WORKER = 4;

// Blocks handed out in order, and their results merged in order. The first
// failure in block order ends the hand-out: no later block is merged.
struct BlockQueue {
  std::mutex lock;
  std::condition_variable merged;
  std::uint64_t next_block = 0;
  std::uint64_t next_merge = 0;
  std::map<std::uint64_t, BlockResult> waiting;
  Status status;
};

struct BlockRun {
  LightScene& scene;
  std::uint64_t first_block;
  std::uint64_t count;
  const TraceBlock& trace;
  const MergeBlock& merge;
  std::uint64_t window;
  BlockQueue queue;
};

// Merges the waiting blocks that are next in order; the queue's lock is held.
void MergeReady(BlockRun& run) {
  BlockQueue& queue = run.queue;
  for (auto next = queue.waiting.find(queue.next_merge); next != queue.waiting.end();
       next = queue.waiting.find(queue.next_merge)) {
    const BlockResult& result = next->second;
    if (!queue.status.ok()) {
      // Nothing after a failure is merged.
    } else if (result.failure != nullptr) {
      queue.status = Failure(result.failure);
    } else {
      AddDeposits(result.deposits, run.scene.trace);
      run.scene.hits += result.hits;
      run.merge(result.tally);
    }
    queue.waiting.erase(next);
    ++queue.next_merge;
  }
}

void Work(BlockRun& run, WalkContext& walk) {
  LightScene& scene = run.scene;
  BlockQueue& queue = run.queue;
  for (;;) {
    std::uint64_t block;
    {
      std::unique_lock<std::mutex> hold(queue.lock);
      queue.merged.wait(hold, [&] {
        return queue.next_block >= run.count || queue.next_block < queue.next_merge + run.window;
      });
      if (queue.next_block < run.count && StopAsked(scene) && queue.status.ok())
        queue.status = Failure(STEP_STOPPED);
      if (!queue.status.ok()) queue.next_block = run.count;
      if (queue.next_block >= run.count) return;
      block = queue.next_block++;
    }
    RandomStream stream =
        BlockStream(scene.seed, {scene.run.step, scene.run.run, run.first_block + block});
    PrepareWalk(walk, scene.settings, scene.sky, &stream);
    BlockResult result = {};
    run.trace(block, walk, result.tally);
    result.deposits.assign(walk.deposits.begin(), walk.deposits.end());
    walk.deposits.clear();
    result.hits = walk.hits;
    walk.hits = 0;
    result.failure = std::exchange(walk.failure, nullptr);

    std::lock_guard<std::mutex> hold(queue.lock);
    queue.waiting.emplace(block, std::move(result));
    MergeReady(run);
    queue.merged.notify_all();
  }
}

}  // namespace

int BlockThreads(const FieldSettings& settings) {
  // The per-ray trace lines come out in order only from one thread.
  if (settings.verbose == 2) return 1;
  if (settings.threads > 0) return settings.threads;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

Status RunBlocks(LightScene& scene, std::uint64_t first_block, std::uint64_t count,
                 const TraceBlock& trace, const MergeBlock& merge) {
  if (count == 0) return {};
  const int threads = static_cast<int>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(BlockThreads(scene.settings)), count));
  std::vector<WalkContext>& walks = scene.worker_walks;
  if (walks.size() < static_cast<std::size_t>(threads)) walks.resize(threads);
  BlockRun run{scene, first_block, count, trace, merge,
               WAITING_BLOCKS_PER_WORKER * static_cast<std::uint64_t>(threads), {}};
  std::vector<std::thread> workers;
  workers.reserve(threads - 1);
  for (int w = 1; w < threads; ++w) workers.emplace_back(Work, std::ref(run), std::ref(walks[w]));
  Work(run, walks[0]);
  for (std::thread& worker : workers) worker.join();
  return run.queue.status;
}
