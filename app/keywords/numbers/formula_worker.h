#pragma once

#include "app/core/settings/app_settings.h"
#include "platform/dava/interpreter.h"
#include "platform/worker/message_port.h"

#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

namespace quorvel {

// A formula ready to run, or why it is not.
struct CompiledFormula
{
    std::unique_ptr<dava::Interpreter> interpreter;
    std::optional<QString> error;
};

// In a fresh interpreter: a script formula (its code a whole script) runs once
// as "/formula/script.ht"; an expression formula's expressions become the
// functions __volume and __difficulty of the inputs and the source identifiers.
CompiledFormula compileFormula(const Formula &formula, const QStringList &identifiers);
// The text of anything a formula threw: the line of a script's error, never
// that of an expression's wrapper.
QString formulaErrorText(std::exception_ptr thrown, bool script);

// The worker's entry: answers each job message of the app with the outcomes of
// every row, and keeps each formula compiled while it and its identifiers stay.
void formulaWorkerMain(const worker::Message &start);

} // namespace quorvel
