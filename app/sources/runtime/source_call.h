#pragma once

#include "app/core/util/json_reader.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/runtime/module_source.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <type_traits>

namespace quorvel {

// What a source call got before decoding: the answer that is no failure
// envelope, with what its decoding failure must hide.
struct SourceAnswer
{
    nlohmann::ordered_json answer;
    QStringList secrets;
    std::chrono::microseconds waited{0};
};

// Required settings, the pace, the request, the instance's answer and its
// failure envelope; a failure is thrown as SourceError with secrets masked.
QCoro::Task<SourceAnswer> sourceCallAnswer(ModuleSource &source, EModuleCall operation, QString marketCode,
                                           nlohmann::ordered_json arguments, StopSignalPtr stop);
// The same with a request over several markets (the numbers of modules
// that take more than one market a request).
QCoro::Task<SourceAnswer> sourceCallAnswerOverMarkets(ModuleSource &source, EModuleCall operation,
                                                      QStringList marketCodes, nlohmann::ordered_json arguments,
                                                      StopSignalPtr stop);
// The unreadable failure of an answer that does not decode.
SourceError unreadableAnswer(const ModuleSource &source, const JsonReadError &error, const QStringList &secrets);

// One call of a module operation, decoded by the operation's reader.
template <typename Decoder>
QCoro::Task<std::invoke_result_t<Decoder, const nlohmann::ordered_json &>>
runSourceCall(ModuleSource &source, EModuleCall operation, QString marketCode, nlohmann::ordered_json arguments,
              Decoder decode, StopSignalPtr stop = nullptr)
{
    SourceAnswer got = co_await sourceCallAnswer(source, operation, std::move(marketCode), std::move(arguments), stop);
    try {
        auto value = decode(got.answer);
        source.pacer().speedUp();
        co_return value;
    } catch (const JsonReadError &error) {
        throw unreadableAnswer(source, error, got.secrets);
    }
}

} // namespace quorvel
