#pragma once

#include "app/core/util/operation_error.h"

#include <exception>

namespace quorvel {

// What an agent reads of any failure: toOperationError, with the file troubles, the
// full queue and a stopped export in the words of the current language.
OperationError actionFailureOf(std::exception_ptr failure);

} // namespace quorvel
