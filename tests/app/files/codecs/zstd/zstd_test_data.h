#pragma once

#include "app/files/io/byte_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::codecs::test {

using archive::ByteList;

// Inputs of different kinds for the codec peers.
ByteList textData(size_t size, uint32_t seed = 1);
ByteList randomData(size_t size, uint32_t seed = 2);
ByteList runsData(size_t size, uint32_t seed = 3);
ByteList mixedData(size_t size, uint32_t seed = 4);

// libzstd as the reference peer.
ByteList referenceCompress(const ByteList &data, int level, bool checksum = false, int windowLog = 0);
ByteList referenceDecompress(const ByteList &frame, bool *ok = nullptr);

// The real command-line tool: runs `zstd <args>` with the input on a temporary file
// and gives back what it wrote to standard output; exit code in *exitCode.
ByteList runZstdTool(const std::vector<std::string> &args, const ByteList &input, int *exitCode = nullptr);

// Any command-line tool the same way, e.g. runTool("xz", {"-d"}, bytes).
ByteList runTool(const std::string &program, const std::vector<std::string> &args, const ByteList &input,
                 int *exitCode = nullptr);

// Our decoder; throws what it throws.
ByteList ourDecode(const ByteList &frame);

} // namespace quorvel::codecs::test
