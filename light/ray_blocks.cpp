// Blocks of rays on worker threads, merged in block order.
#include "light/ray_blocks.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "light/block_share.h"
#include "light/light_scene.h"
#include "light/random.h"
#include "light/walk_context.h"

namespace lumvera {

namespace {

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
  // The blocks this process traces: first_own, first_own + stride, ... below
  // count; all of them when no other process shares the step.
  std::uint64_t first_own = 0;
  std::uint64_t stride = 1;
  std::uint64_t own_count = 0;
  // Shared: the caller's thread merges (or sends) the blocks, the workers
  // only trace; a walk's failure goes with its block, and the hand-out goes on
  // so that every rank takes part in every block.
  bool shared = false;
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
      queue.status = Failure(StatusCode::INTERNAL, result.failure);
    } else {
      AddDeposits(result.deposits, run.scene.trace, &run.scene.tallies, CountedBalance(run.scene));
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
        return queue.next_block >= run.own_count ||
               run.first_own + queue.next_block * run.stride < queue.next_merge + run.window;
      });
      if (!run.shared) {
        if (queue.next_block < run.own_count && StopAsked(scene) && queue.status.ok())
          queue.status = Failure(StatusCode::STOPPED, STEP_STOPPED);
        if (!queue.status.ok()) queue.next_block = run.own_count;
      }
      if (queue.next_block >= run.own_count) return;
      block = run.first_own + queue.next_block++ * run.stride;
    }
    RandomStream stream =
        BlockStream(scene.seed, {scene.run.step, scene.run.run, run.first_block + block});
    PrepareWalk(walk, scene.settings, scene.sky, scene.messages, &stream);
    walk.balance = CountedBalance(scene);
    walk.tallies = &scene.tallies;
    BlockResult result = {};
    run.trace(block, walk, result.tally);
    result.deposits.assign(walk.deposits.begin(), walk.deposits.end());
    walk.deposits.clear();
    result.hits = walk.hits;
    walk.hits = 0;
    result.failure = std::exchange(walk.failure, nullptr);

    std::lock_guard<std::mutex> hold(queue.lock);
    queue.waiting.emplace(block, std::move(result));
    if (!run.shared) MergeReady(run);
    queue.merged.notify_all();
  }
}

// Adds one block's result, the next in block order, unless an earlier one
// failed.
void MergeResult(BlockRun& run, const BlockResult& result) {
  BlockQueue& queue = run.queue;
  if (!queue.status.ok()) return;
  if (result.failure != nullptr) {
    queue.status = Failure(StatusCode::INTERNAL, result.failure);
    return;
  }
  AddDeposits(result.deposits, run.scene.trace, &run.scene.tallies, CountedBalance(run.scene));
  run.scene.hits += result.hits;
  run.merge(result.tally);
}

// The traced block `block` of this process, once a worker has it.
BlockResult TakeOwnBlock(BlockRun& run, std::uint64_t block) {
  BlockQueue& queue = run.queue;
  std::unique_lock<std::mutex> hold(queue.lock);
  queue.merged.wait(hold, [&] { return queue.waiting.count(block) != 0; });
  auto found = queue.waiting.find(block);
  BlockResult result = std::move(found->second);
  queue.waiting.erase(found);
  return result;
}

// Lets the workers go past `block`.
void NoteHandled(BlockRun& run, std::uint64_t block) {
  std::lock_guard<std::mutex> hold(run.queue.lock);
  run.queue.next_merge = block + 1;
  run.queue.merged.notify_all();
}

// Stops handing out blocks and waits for the workers.
void EndWorkers(BlockRun& run, std::vector<std::thread>& workers) {
  {
    std::lock_guard<std::mutex> hold(run.queue.lock);
    run.queue.next_block = run.own_count;
    run.queue.next_merge = run.count + run.window;
    run.queue.merged.notify_all();
  }
  for (std::thread& worker : workers) worker.join();
}

// The blocks of a step shared with other ranks. Rank 0 merges every block in
// block order, its own as its workers finish them and the others' as they
// arrive; the other ranks send theirs in order. The merge is the one a single
// process makes, so the sums are the same bit for bit.
Status RunSharedBlocks(LightScene& scene, std::uint64_t first_block, std::uint64_t count,
                       const TraceBlock& trace, const MergeBlock& merge) {
  const BlockShare& share = *scene.share;
  const std::uint64_t ranks = static_cast<std::uint64_t>(share.ranks);
  const std::uint64_t rank = static_cast<std::uint64_t>(share.rank);
  const std::uint64_t own = count > rank ? (count - rank + ranks - 1) / ranks : 0;
  const int threads = static_cast<int>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(BlockThreads(scene.settings)), own));
  std::vector<WalkContext>& walks = scene.worker_walks;
  if (walks.size() < static_cast<std::size_t>(threads)) walks.resize(threads);
  BlockRun run{
      scene, first_block,
      count, trace,
      merge, WAITING_BLOCKS_PER_WORKER * static_cast<std::uint64_t>(std::max(threads, 1)) * ranks,
      {}};
  run.first_own = rank;
  run.stride = ranks;
  run.own_count = own;
  run.shared = true;
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (int w = 0; w < threads; ++w) workers.emplace_back(Work, std::ref(run), std::ref(walks[w]));
  Status link;
  for (std::uint64_t block = rank == 0 ? 0 : rank; block < count && link.ok();
       block += rank == 0 ? 1 : ranks) {
    const int owner = BlockOwner(share, block);
    if (owner == share.rank) {
      BlockResult result = TakeOwnBlock(run, block);
      if (rank == 0) {
        MergeResult(run, result);
      } else {
        link = share.send(result);
      }
    } else {
      BlockResult result = {};
      link = share.receive(owner, result);
      if (link.ok()) MergeResult(run, result);
    }
    NoteHandled(run, block);
  }
  EndWorkers(run, workers);
  if (link.ok() && rank != 0) link = share.flush();
  if (!link.ok()) return link;
  return run.queue.status;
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
  if (scene.share != nullptr && scene.share->ranks > 1)
    return RunSharedBlocks(scene, first_block, count, trace, merge);
  const int threads = static_cast<int>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(BlockThreads(scene.settings)), count));
  std::vector<WalkContext>& walks = scene.worker_walks;
  if (walks.size() < static_cast<std::size_t>(threads)) walks.resize(threads);
  BlockRun run{scene, first_block, count,
               trace, merge,       WAITING_BLOCKS_PER_WORKER * static_cast<std::uint64_t>(threads),
               {}};
  run.own_count = count;
  std::vector<std::thread> workers;
  workers.reserve(threads - 1);
  for (int w = 1; w < threads; ++w) workers.emplace_back(Work, std::ref(run), std::ref(walks[w]));
  Work(run, walks[0]);
  for (std::thread& worker : workers) worker.join();
  return run.queue.status;
}

}  // namespace lumvera
