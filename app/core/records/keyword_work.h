#pragma once

#include "app/core/records/domain_records.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace quorvel {

// The phrases of a keyword field: split on Latin, full-width, ideographic and
// Arabic commas, trimmed, empty pieces dropped.
QStringList splitKeywordField(const QString &field);
// The normal form of a phrase: trimmed, each run of white space one blank, lower case.
QString normalisedPhrase(const QString &text);
// Phrases with inner white space collapsed, later case-only repeats dropped, joined by ",".
QString cleanKeywordField(const QString &field);

// The calls made to one source for one data kind during a scan.
struct SourceCallTally
{
    qint64 calls = 0;
    qint64 refused = 0;
    std::chrono::milliseconds pauseTotal{0};
    std::chrono::milliseconds answerTotal{0};
    bool operator==(const SourceCallTally &) const = default;
};

SourceCallTally addSourceCall(const SourceCallTally &tally, std::chrono::milliseconds answerTime, bool refused,
                              std::chrono::milliseconds pause);

// A module's limits for number requests.
struct ModuleNumbersRule
{
    int perRequest = 100;
    int marketsPerRequest = 1;
    int fresh = 1;
};

// One planned request: markets and phrases, at least one of each.
struct PhraseNumberBatch
{
    QStringList markets;
    QStringList phrases;
    bool operator==(const PhraseNumberBatch &) const = default;
};

// Phrase -> markets that need numbers, in the order of the phrases' first keywords.
using PhraseMarkets = std::vector<std::pair<QString, QStringList>>;

PhraseMarkets pickPhrasesForNumbers(const std::vector<TrackedKeyword> &keywords, bool redo,
                                    const QStringList &appMarkets,
                                    const std::function<bool(const QString &market)> &servesMarket,
                                    const QSet<QString> &chosenKeywordIds, const QSet<QString> &chosenMarkets,
                                    const QSet<QString> &keysWithNumbers);
std::vector<PhraseNumberBatch> groupPhraseNumberBatches(const PhraseMarkets &picked, const QStringList &marketOrder,
                                                        const ModuleNumbersRule &rule);
qint64 countBatchPairs(const std::vector<PhraseNumberBatch> &plan);

// A model of an AI connection's list.
struct ModelEntry
{
    QString id;
    QString displayName;
    bool operator==(const ModelEntry &) const = default;
};

// The models suggested for the text of the model field.
std::vector<ModelEntry> modelSuggestions(const std::vector<ModelEntry> &models, const QString &openedWith,
                                         const QString &text);

// Waits before a retried request when a source names none of its own.
const std::vector<int> &rateLimitBackoffSeconds();
// The wait for the n-th rate limit of a run (counting from 0), or none to give up.
std::optional<std::chrono::seconds> rateLimitWait(int waitsSoFar, std::optional<std::chrono::seconds> retryAfter);

} // namespace quorvel
