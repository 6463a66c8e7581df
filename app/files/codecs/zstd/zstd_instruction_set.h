#pragma once

namespace quorvel::codecs {

// The decoder's hot loops are built twice, with BMI2 shifts and without; by default
// the processor's features choose. Tests choose one to check both give the same bytes.
enum class ZstdInstructionSet { automatic, plain, bmi2 };

bool zstdBmi2Available();
// Throws std::logic_error when BMI2 is asked for on a processor without it.
void chooseZstdInstructionSet(ZstdInstructionSet set);
// Whether the hot loops run their BMI2 builds now.
bool zstdUsesBmi2();

} // namespace quorvel::codecs
