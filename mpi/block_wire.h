// A traced block's result as bytes: what a rank sends rank 0 for the merge.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "light/block_share.h"

namespace lumvera {

// Replaces `out` with the result's bytes.
void PackBlockResult(const BlockResult& result, std::vector<char>& out);

// Reads a result; a failure's text is kept in `failure_text`, which must
// outlive the result. False when the bytes are not a whole result.
bool UnpackBlockResult(const char* data, std::size_t size, BlockResult& result,
                       std::string& failure_text);

}  // namespace lumvera
