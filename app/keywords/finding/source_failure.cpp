/*
 * Rethrows a stored exception to learn its type, and gives back only source errors of the two
 * lasting kinds; any other exception is swallowed.
 */
#include "app/keywords/finding/source_failure.h"

namespace quorvel {

std::optional<SourceError> fatalSourceError(std::exception_ptr failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const SourceError &error) {
        if (error.kind() == StoreFailure::badKey || error.kind() == StoreFailure::unusable)
            return error;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace quorvel
