/*
 * Decides whether the BMI2 loops run, from a process-wide choice that falls back to the
 * processor's own features while it is automatic.
 */
#include "app/files/codecs/zstd/zstd_instruction_set.h"

#include <atomic>
#include <stdexcept>

namespace quorvel::codecs {
namespace {

std::atomic<ZstdInstructionSet> chosen{ZstdInstructionSet::automatic};

} // namespace

bool zstdBmi2Available()
{
    static const bool available = __builtin_cpu_supports("bmi2");
    return available;
}

void chooseZstdInstructionSet(ZstdInstructionSet set)
{
    if (set == ZstdInstructionSet::bmi2 && !zstdBmi2Available())
        throw std::logic_error("This processor has no BMI2 instructions");
    // Relaxed order is enough because the flag stands alone and publishes no other data.
    chosen.store(set, std::memory_order_relaxed);
}

bool zstdUsesBmi2()
{
    const ZstdInstructionSet set = chosen.load(std::memory_order_relaxed);
    return set == ZstdInstructionSet::bmi2 || (set == ZstdInstructionSet::automatic && zstdBmi2Available());
}

} // namespace quorvel::codecs
