#pragma once

#include "app/core/util/failures.h"
#include "app/sources/calls/numbers_answers.h"
#include "app/sources/runtime/module_source.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quorvel {

// One market of a numbers answer: its own failure, or the numbers of the asked
// phrases it holds, brought to 0..100 (phrases it leaves out are absent).
struct MarketPhraseNumbers
{
    QString marketCode;
    std::optional<SourceError> error;
    std::vector<std::pair<QString, ScaledPhraseNumbers>> numbers;
};

// A caller asked a module for more than it takes, or for numbers it does not give.
class NumbersRequestError : public std::invalid_argument
{
public:
    explicit NumbersRequestError(const QString &message)
        : std::invalid_argument(message.toStdString())
        , m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Asks the source's numbers for the phrases in the markets, within the module's
// limits (else NumbersRequestError, naming the limits and the batch). A failure
// of the request itself comes as SourceError; a market's own failure stands in
// its entry, with the module's secrets masked. Markets come in the asked order.
QCoro::Task<std::vector<MarketPhraseNumbers>> askModuleNumbers(ModuleSource &source, QStringList phrases,
                                                               QStringList marketCodes, StopSignalPtr stop = nullptr);

} // namespace quorvel
