/*
 * Swaps the published service container for a newly built one in a single coroutine: publish none,
 * dispose the old container, build, open the database, run the caller's step, publish. Exceptions
 * from the disposal, the build and the step become texts in the outcome. A failed disposal or step
 * still lets a new container be published, while a failed build or database opening leaves none.
 * The loading screen follows along through the state that servicesRebuildState() hands out.
 */
#include "app/core/services/service_rebuild.h"

#include "app/core/db/local_database.h"
#include "app/core/settings/notice_service.h"
#include "platform/diagnostics/log.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <exception>

namespace quorvel {

namespace {

// Throws the stored exception again, since its type can only be told apart in a catch clause. The
// pointer must not be null, so callers test it first.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

} // namespace

ServicesRebuildState &servicesRebuildState()
{
    // Allocated once and not deleted, so the reference stays valid even while static objects are
    // destroyed at exit.
    static ServicesRebuildState *state = new ServicesRebuildState();
    return *state;
}

QCoro::Task<RebuildOutcome> rebuildServices(RebuildOptions options)
{
    RebuildOutcome outcome;
    // One rebuild at a time: a second press while one runs finds nothing to do.
    static bool running = false;
    if (running) {
        outcome.failures.append(QStringLiteral("The services are being built anew already"));
        logEvent("Services", outcome.failures.constLast().toStdString());
        co_return outcome;
    }
    running = true;
    // Used as a scope guard: its deleter clears the flag on each way out, the early co_return
    // statements and exceptions included.
    const std::unique_ptr<bool, void (*)(bool *)> done(&running, [](bool *flag) { *flag = false; });
    // The caller is a screen over the old services, in the middle of its handler: the
    // root drops that screen only once the handler has returned.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));

    ServicesValue &published = currentServices();
    std::shared_ptr<ServiceContainer> old = published.value();
    const ServicesRecipe *recipe = old && !old->isDisposed() ? old->find<ServicesRecipe>() : nullptr;
    if (!recipe || !recipe->build) {
        // No services yet, or disposed ones.
        outcome.failures.append(QStringLiteral("There are no services to build anew"));
        logEvent("Services", outcome.failures.constLast().toStdString());
        co_return outcome;
    }
    // Copied because the recipe lives in the old container, which is disposed and released before
    // build() is called.
    const auto build = recipe->build;

    ServicesRebuildState &state = servicesRebuildState();
    // Both texts are set before the container goes to none, so a screen that reacts to that change
    // already finds the right ones.
    state.buildError.set(std::nullopt);
    state.loadingText.set(options.loadingText);
    published.set(nullptr);

    std::exception_ptr failure;
    try {
        QCoro::Task<void> disposing = old->disposeAll();
        co_await std::move(disposing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        outcome.failures.append(failureText(failure));
        // Emptied so that the checks after the build see only the build's own failure; a failed
        // disposal does not stop the rebuild.
        failure = nullptr;
    }
    old.reset();

    std::shared_ptr<ServiceContainer> fresh;
    try {
        QCoro::Task<std::shared_ptr<ServiceContainer>> building = build();
        fresh = co_await std::move(building);
        // The new services open their database now: a file that cannot be opened fails
        // the build and shows on the loading screen, not as a broken app.
        if (fresh->kindOf<LocalDatabase>()) {
            QFuture<void> opening = fresh->resolve<LocalDatabase>().ensureDatabaseOpen();
            co_await opening;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Both are set when the build succeeded but the database did not open. If build() itself
    // threw, fresh is still null and there is nothing to dispose here.
    if (failure && fresh) {
        try {
            QCoro::Task<void> disposing = fresh->disposeAll();
            co_await std::move(disposing);
        } catch (const std::exception &error) {
            logEvent("Services",
                     std::string("Disposing the services that failed to start failed too: ") + error.what());
        }
        fresh.reset();
    }
    if (failure) {
        const QString text = failureText(failure);
        logEvent("Services", "Building the services anew failed: " + text.toStdString());
        outcome.failures.append(text);
        state.buildError.set(text);
        co_return outcome;
    }

    if (options.onReady) {
        try {
            QCoro::Task<void> step = options.onReady(*fresh);
            co_await std::move(step);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            outcome.failures.append(failureText(failure));
    }

    // The container is published before the loading text is cleared, so the loading screen does
    // not fall back to its default text in between.
    published.set(fresh);
    state.loadingText.set(std::nullopt);
    if (auto *notices = fresh->find<NoticeService>()) {
        for (const QString &text : outcome.failures)
            notices->showErrorNotice(text);
    }
    outcome.services = std::move(fresh);
    co_return outcome;
}

} // namespace quorvel
