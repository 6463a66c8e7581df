/*
 * Holds one process-wide reporter for failures that have an earlier value to fall back on, and
 * writes a log line when no reporter is set.
 */
#include "app/core/controllers/derived_value.h"

#include "platform/diagnostics/log.h"

namespace quorvel {

namespace {

DerivedValueErrorReporter &reporterSlot()
{
    // Allocated once and never deleted, so a failure reported while static objects are being
    // destroyed still finds a live slot.
    static DerivedValueErrorReporter *reporter = new DerivedValueErrorReporter();
    return *reporter;
}

} // namespace

void setDerivedValueErrorReporter(DerivedValueErrorReporter reporter)
{
    reporterSlot() = std::move(reporter);
}

void reportDerivedValueError(const QString &context, const QString &error)
{
    if (const DerivedValueErrorReporter &reporter = reporterSlot()) {
        reporter(context, error);
        return;
    }
    logEvent("SharedValue", (error + QStringLiteral(" (") + context + QLatin1Char(')')).toStdString());
}

QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("an unknown failure");
    }
}

} // namespace quorvel
