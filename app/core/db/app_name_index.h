#pragma once

#include "app/core/records/domain_records.h"

#include <QString>

#include <vector>

namespace quorvel {

// The lower-case names of a list of apps, kept between calls: finding an app by a name
// compares against them without lowering every name again. It is rebuilt when dropped
// (the apps changed) or when the list it is asked for holds other names.
class AppNameIndex
{
public:
    // The lower-case name of each app of the list, in its order.
    const std::vector<QString> &loweredNames(const std::vector<TrackedApp> &apps) const;
    void invalidate() const;

private:
    bool holds(const std::vector<TrackedApp> &apps) const;

    mutable bool m_valid = false;
    mutable std::vector<QString> m_names;
    mutable std::vector<QString> m_lowered;
};

} // namespace quorvel
