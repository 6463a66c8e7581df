#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

// What a "meanings" answer holds that can be used: the meaning of each asked phrase
// (phrases as asked, normalised), each meaning 1 to 160 characters once trimmed and
// single-spaced. `wellFormed` tells whether the answer kept to its schema; a broken
// answer still gives what is valid in it.
struct MeaningsAnswer
{
    std::vector<std::pair<QString, QString>> meanings;
    bool wellFormed = false;
};
MeaningsAnswer readMeaningsAnswer(const QByteArray &reply, const QStringList &askedPhrases);

struct AdaptedVariant
{
    QString phrase; // normalised, 1 to 100 characters
    std::optional<QString> meaning; // 1 to 160 characters, else none
    bool operator==(const AdaptedVariant &) const = default;
};
struct AdaptedEntry
{
    QString source;
    std::vector<AdaptedVariant> variants; // never empty
    bool operator==(const AdaptedEntry &) const = default;
};
// The entries of an "adapted" answer with at least one usable variant.
struct AdaptedAnswer
{
    std::vector<AdaptedEntry> entries;
    bool wellFormed = false;
};
AdaptedAnswer readAdaptedAnswer(const QByteArray &reply);

} // namespace quorvel
