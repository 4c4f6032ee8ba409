// The field's ranks over MPI. Only the thread that called the light model
// speaks MPI; its waits look for messages between short sleeps, because
// MPI's own blocking waits spin on a core that a tracing thread needs.
#include "mpi/mpi_ranks.h"

#include <mpi.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <thread>
#include <vector>

#include "field/field_messages.h"
#include "light/light_step.h"
#include "model/message.h"
#include "mpi/block_wire.h"
#include "mpi/scene_wire.h"

namespace lumvera {

namespace {

constexpr int BLOCK_TAG = 1;
constexpr int BUILD_ID_LENGTH = 128;
// A step size that means: the field ends.
constexpr std::uint64_t END_OF_STEPS = std::numeric_limits<std::uint64_t>::max();
// Results a rank may have on their way before it waits for the oldest.
constexpr std::size_t SENDS_IN_FLIGHT = 16;
// Bytes per broadcast call, within MPI's int counts.
constexpr std::uint64_t BROADCAST_PIECE = 1u << 30;

RankTraffic traffic = {0, 0};

void Pause() { std::this_thread::sleep_for(std::chrono::microseconds(50)); }

// Waits for a request without spinning.
int AwaitRequest(MPI_Request& request) {
  for (;;) {
    int done = 0;
    const int error = MPI_Test(&request, &done, MPI_STATUS_IGNORE);
    if (error != MPI_SUCCESS || done) return error;
    Pause();
  }
}

Status Lost(int rank) {
  char text[128];
  std::snprintf(text, sizeof text, "%s - rank %d was lost in the middle of a step.", PROGRAM_NAME,
                rank);
  return Failure(StatusCode::INTERNAL, text);
}

// The size of what rank 0 broadcasts next, waited for without spinning.
int BroadcastSize(std::uint64_t& size) {
  MPI_Request request;
  const int error = MPI_Ibcast(&size, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD, &request);
  return error != MPI_SUCCESS ? error : AwaitRequest(request);
}

int BroadcastBytes(char* data, std::uint64_t size) {
  for (std::uint64_t done = 0; done < size; done += BROADCAST_PIECE) {
    const std::uint64_t piece = size - done < BROADCAST_PIECE ? size - done : BROADCAST_PIECE;
    const int error = MPI_Bcast(data + done, static_cast<int>(piece), MPI_BYTE, 0, MPI_COMM_WORLD);
    if (error != MPI_SUCCESS) return error;
  }
  return MPI_SUCCESS;
}

// Rank 0: the step's scene to every other rank.
Status ShareStep(const LightScene& scene) {
  static std::vector<char> bytes;
  PackStepScene(scene, bytes);
  std::uint64_t size = bytes.size();
  if (BroadcastSize(size) != MPI_SUCCESS || BroadcastBytes(bytes.data(), size) != MPI_SUCCESS)
    return Failure(StatusCode::INTERNAL,
                   std::string(PROGRAM_NAME) + " - the step could not be sent to the other ranks.");
  return {};
}

Status ReceiveBlock(int from, BlockResult& result) {
  // The text of a failed walk lives until the merge has copied it.
  static std::string failure_text;
  static std::vector<char> bytes;
  MPI_Status status;
  for (;;) {
    int arrived = 0;
    if (MPI_Iprobe(from, BLOCK_TAG, MPI_COMM_WORLD, &arrived, &status) != MPI_SUCCESS)
      return Lost(from);
    if (arrived) break;
    Pause();
  }
  int size = 0;
  MPI_Get_count(&status, MPI_BYTE, &size);
  bytes.resize(static_cast<std::size_t>(size));
  traffic.block_bytes += static_cast<std::uint64_t>(size);
  if (MPI_Recv(bytes.data(), size, MPI_BYTE, from, BLOCK_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE) !=
          MPI_SUCCESS ||
      !UnpackBlockResult(bytes.data(), bytes.size(), result, failure_text))
    return Lost(from);
  return {};
}

// A result on its way to rank 0, with the bytes it is sent from.
struct Sending {
  MPI_Request request;
  std::vector<char> bytes;
};

std::deque<Sending> sending;

Status FinishOldestSend() {
  const int error = AwaitRequest(sending.front().request);
  sending.pop_front();
  return error == MPI_SUCCESS ? Status{} : Lost(0);
}

Status SendBlock(const BlockResult& result) {
  // Sends that are done give their room back first.
  while (!sending.empty()) {
    int done = 0;
    if (MPI_Test(&sending.front().request, &done, MPI_STATUS_IGNORE) != MPI_SUCCESS) return Lost(0);
    if (!done) break;
    sending.pop_front();
  }
  if (sending.size() >= SENDS_IN_FLIGHT) {
    Status status = FinishOldestSend();
    if (!status.ok()) return status;
  }
  sending.emplace_back();
  Sending& send = sending.back();
  PackBlockResult(result, send.bytes);
  if (MPI_Isend(send.bytes.data(), static_cast<int>(send.bytes.size()), MPI_BYTE, 0, BLOCK_TAG,
                MPI_COMM_WORLD, &send.request) != MPI_SUCCESS)
    return Lost(0);
  return {};
}

Status FlushSends() {
  while (!sending.empty()) {
    Status status = FinishOldestSend();
    if (!status.ok()) return status;
  }
  return {};
}

}  // namespace

bool StartRanks(int* argc, char*** argv, const std::string& build_id, MpiRanks& ranks) {
  int provided = 0;
  if (MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS) {
    LumveraMessage(StandardErrorSink(), MessageLevel::WARNING, "MPI did not start.\n");
    return false;
  }
  // Failures come back as values, so that a lost rank can be named.
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
  MPI_Comm_rank(MPI_COMM_WORLD, &ranks.rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks.ranks);

  char own[BUILD_ID_LENGTH] = {};
  std::snprintf(own, sizeof own, "%s", build_id.c_str());
  std::vector<char> all(ranks.rank == 0 ? static_cast<std::size_t>(ranks.ranks) * BUILD_ID_LENGTH
                                        : 0);
  MPI_Gather(own, BUILD_ID_LENGTH, MPI_CHAR, all.data(), BUILD_ID_LENGTH, MPI_CHAR, 0,
             MPI_COMM_WORLD);
  int refused = -1;
  if (ranks.rank == 0) {
    for (int r = 1; r < ranks.ranks && refused < 0; ++r) {
      const char* other = &all[static_cast<std::size_t>(r) * BUILD_ID_LENGTH];
      if (std::strncmp(other, own, BUILD_ID_LENGTH) != 0) {
        refused = r;
        LumveraMessage(StandardErrorSink(), MessageLevel::WARNING,
                       "rank %d runs build %.*s, not build %s of rank 0: the ranks are refused.\n",
                       r, BUILD_ID_LENGTH, other, own);
      }
    }
  }
  MPI_Bcast(&refused, 1, MPI_INT, 0, MPI_COMM_WORLD);
  if (refused >= 0) {
    MPI_Finalize();
    return false;
  }
  return true;
}

BlockShare RankShare(const MpiRanks& ranks) {
  BlockShare share = {};
  share.rank = ranks.rank;
  share.ranks = ranks.ranks;
  if (ranks.rank == 0) {
    share.share_step = ShareStep;
    share.receive = ReceiveBlock;
  } else {
    share.send = SendBlock;
    share.flush = FlushSends;
  }
  return share;
}

Status ServeSteps(LightScene& scene) {
  std::vector<char> bytes;
  for (;;) {
    std::uint64_t size = 0;
    if (BroadcastSize(size) != MPI_SUCCESS) return Lost(0);
    if (size == END_OF_STEPS) return {};
    bytes.resize(size);
    traffic.step_bytes += size;
    if (BroadcastBytes(bytes.data(), size) != MPI_SUCCESS) return Lost(0);
    Status status = UnpackStepScene(bytes.data(), bytes.size(), scene);
    if (!status.ok()) return status;
    status = RunLightStep(scene);
    if (!status.ok()) return status;
  }
}

void EndSteps(const MpiRanks& ranks) {
  if (ranks.ranks < 2) return;
  std::uint64_t size = END_OF_STEPS;
  BroadcastSize(size);
}

void EndRanks() { MPI_Finalize(); }

const RankTraffic& Traffic() { return traffic; }

}  // namespace lumvera
