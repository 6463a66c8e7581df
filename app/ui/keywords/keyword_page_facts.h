#pragma once
// What the keyword page's pieces read besides the workspace: plain facts and lookups the
// page hands in, so each piece stands alone and can be tried alone.
#include <QString>

#include <functional>

namespace quorvel {

class NoticeService;

struct KeywordPageFacts
{
    bool isIdea = false;
    // Where failures are shown; none: they are only dropped.
    NoticeService *notices = nullptr;
    // The name of a rival by its app id (the id itself when unknown).
    std::function<QString(const QString &appId)> rivalName;
    // The display name of a number source by its id.
    std::function<QString(const QString &sourceId)> sourceName;
};

} // namespace quorvel
