#pragma once

#include "app/core/services/service_container.h"

#include <vector>

namespace quorvel {

// One place in the fixed order of registrations.
struct RegistrationRow
{
    int position; // 1-based, the order of registration
    const char *service; // what the row registers
    ServiceKind kind;
    bool disposes; // the registration carries a dispose step
    const char *waitsFor; // the area of the app that brings the service; null when it is registered now
};

const std::vector<RegistrationRow> &registrationList();

} // namespace quorvel
