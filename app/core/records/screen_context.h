#pragma once

#include "app/core/util/enums.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// What the user looks at, as the assistant chat is told: the open app and where in
// its workspace the user is. The empty context names no app.
struct ScreenContext
{
    std::optional<QString> appId;
    QString appName;
    std::optional<EStore> store;
    std::optional<EAppKind> kind;
    std::optional<QString> section;
    std::optional<QString> marketCode;
    std::optional<QString> keyword;
    QStringList pickedKeywords;
    int pickedCount = 0;
    std::optional<QString> chart;

    bool operator==(const ScreenContext &) const = default;
};

} // namespace quorvel
