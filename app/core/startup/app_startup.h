#pragma once

#include "app/core/lifecycle/quit_question.h"
#include "app/core/services/service_registration.h"
#include "app/core/util/enums.h"
#include "platform/engine/engine_host.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorvel {

class DesktopShell;
class ServiceContainer;

// What the start-up reaches outside the app: the single-instance lock, the hand-off to
// a running instance, the end of the process, and the services that other subsystems
// bring. The product uses productStartupOptions(); tests replace single hooks.
struct StartupOptions
{
    // True when this process holds "app.lock"; false when another process does.
    std::function<bool()> acquireInstanceLock;
    std::function<QCoro::Task<void>()> showRunningInstance;
    // Once the lock is held: this process answers the show-window requests.
    std::function<void(DesktopShell *shell)> serveShowWindow;
    // Tells the user, in a desktop notice, that the start failed and why.
    std::function<void(const QString &message)> reportStartFailure;
    // Ends the process with the code, without running anything else of the app.
    std::function<void(int code)> exitProcess;
    ServiceSeeds seeds;
    // What the screens bring to the start, given by the app above them: the faces and
    // the look of the stock widgets, set before the services are built; and the question
    // put to the user before a quit ends running tasks. Without them the start shows no
    // look of its own and a quit goes ahead without asking.
    std::function<void()> prepareScreens;
    QuitQuestion quitQuestion;
};

StartupOptions productStartupOptions();

// Flushes the standard streams and ends the process at once: no destructors, no
// handlers, nothing written.
[[noreturn]] void exitProcessNow(int code);

// The app's start, step by step: the toolkit binding, the desktop shell, the launch
// mode, the single-instance lock, the screens' faces and look with the text settings,
// the services, the quit handling, the scheduled-run test, the tray icon, the action
// server and the root screen.
// A failure escapes at the step where it happened; nothing after it runs.
QCoro::Task<void> runApp(engine::EngineHost *host, StartupOptions options);

// Starts runApp without waiting; a failure is written to the diagnostics (standard
// error) and kept in startupOutcome(), reported in a desktop notice, and ends the
// process with exit code 1: a start without its folder, lock or preferences has
// nothing to show, and ending releases the lock for the next start.
void startApp(engine::EngineHost *host, StartupOptions options);

enum class StartupOutcome { notStarted, running, finished, stopped };
StartupOutcome startupOutcome();
// The failure that stopped the start-up, empty otherwise.
QString startupFailure();

// Process-wide values the start-up sets for the theme and the painters.
const QStringList &fallbackFontFamilies();
const QString &monospaceFontFamily();

// The procedure that builds the services; a backup restore runs it again.
using BuildServices = std::function<QCoro::Task<std::shared_ptr<ServiceContainer>>()>;
const BuildServices &buildServices();

// Drops the shell, the published services, the quit question and the slots, so one test
// process can start the app several times. Never called in the product.
void resetStartupSlots();

} // namespace quorvel
