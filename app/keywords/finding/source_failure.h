#pragma once

#include "app/core/util/failures.h"

#include <exception>
#include <optional>

namespace quorvel {

// The source error that should stop the finder asking that source again (a bad key or
// a source that cannot serve), or nothing: a refusal or an outage may pass.
std::optional<SourceError> fatalSourceError(std::exception_ptr failure);

} // namespace quorvel
