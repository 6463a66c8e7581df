#pragma once

#include "app/files/archive/module_archive.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace quorvel {

using archive::CatalogError;

// A catalog request that was aborted (its dialog closed): no text for the user.
class CatalogAborted : public std::runtime_error
{
public:
    CatalogAborted() : std::runtime_error("catalog request aborted") {}
};

// The user texts of GitHub's failures, in the current language.
CatalogError catalogOffline(const QString &error);
CatalogError catalogStatus(int status);
CatalogError catalogUnreadable();
CatalogError catalogNotFound(const QString &repository);
// "limitedUntil" with the local time of `reset`, "limited" without one.
CatalogError catalogLimited(const std::optional<QDateTime> &reset);
CatalogError catalogTooBig(qint64 capBytes);

inline QString catalogErrorText(const CatalogError &error)
{
    return QString::fromStdString(error.message());
}

} // namespace quorvel
