// A traced block's result as bytes and back.
#include "mpi/block_wire.h"

#include <cstdint>

#include "mpi/byte_wire.h"

namespace lumvera {

namespace {

// The header travels as its raw bytes and is followed by the query shares, the deposits and the
// failure text, in that order.
struct BlockHeader {
  std::int64_t hits;
  ShootTally shot;
  std::uint64_t query_shares;
  std::uint64_t deposits;
  std::uint64_t failure_length;  // 0: the walk did not fail
};

}  // namespace

void PackBlockResult(const BlockResult& result, std::vector<char>& out) {
  out.clear();
  // A null failure is sent as length 0, which the reader turns back into a null failure.
  const std::size_t failure_length = result.failure != nullptr ? std::strlen(result.failure) : 0;
  BlockHeader header = {result.hits, result.tally.shot, result.tally.queries.size(),
                        result.deposits.size(), failure_length};
  ByteWriter writer{out};
  // For 2 shares, 0 deposits and a 5-byte failure, the reserved size is sizeof header + 2 *
  // sizeof(QueryShare) + 5, the exact size of the message.
  out.reserve(sizeof header + result.tally.queries.size() * sizeof(QueryShare) +
              result.deposits.size() * sizeof(Deposit) + failure_length);
  writer.Put(header);
  writer.PutBytes(result.tally.queries.data(), result.tally.queries.size() * sizeof(QueryShare));
  writer.PutBytes(result.deposits.data(), result.deposits.size() * sizeof(Deposit));
  writer.PutBytes(result.failure != nullptr ? result.failure : "", failure_length);
}

bool UnpackBlockResult(const char* data, std::size_t size, BlockResult& result,
                       std::string& failure_text) {
  ByteReader reader{data, data + size};
  BlockHeader header;
  if (!reader.Get(header)) return false;
  // Counts beyond what the bytes can hold are a broken message, not memory to take.
  if (header.query_shares > size / sizeof(QueryShare) || header.deposits > size / sizeof(Deposit) ||
      header.failure_length > size)
    return false;
  result.hits = header.hits;
  result.tally.shot = header.shot;
  result.tally.queries.resize(header.query_shares);
  result.deposits.resize(header.deposits);
  failure_text.resize(header.failure_length);
  // Any bytes left over after the failure text also make the message broken.
  if (!reader.GetBytes(result.tally.queries.data(), header.query_shares * sizeof(QueryShare)) ||
      !reader.GetBytes(result.deposits.data(), header.deposits * sizeof(Deposit)) ||
      !reader.GetBytes(failure_text.data(), header.failure_length) || reader.at != reader.end)
    return false;
  // The failure points into failure_text, so failure_text must outlive the result.
  result.failure = header.failure_length > 0 ? failure_text.c_str() : nullptr;
  return true;
}

}  // namespace lumvera
