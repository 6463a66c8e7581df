#pragma once

// What the engine hands to the app library when it starts it. The app library
// exports one C entry, `quorvelAppMain`, that receives this host; everything else
// the app needs of the runner goes through the host's messenger.
//
// Only abstract interfaces and standard/Qt types cross the library boundary, so
// each side may carry its own copy of the engine code.

#include "platform/engine/binary_messenger.h"

#include <functional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace quorvel::engine {

// The app's answer to a request to end the application.
enum class ExitResponse { exit, cancel };

class EngineHost
{
public:
    virtual ~EngineHost() = default;

    // The app's side of the messenger; its peer is the runner's side.
    virtual BinaryMessenger &messenger() = 0;
    // The process's arguments after the program's name, in order, as UTF-8.
    virtual std::vector<std::string> arguments() const = 0;
    // Puts the app's root screen into the view; the view owns it from then on.
    virtual void setRootWidget(QWidget *widget) = 0;
    // The app decides on requests to end the application (a close of the window
    // that the runner let through). Without a handler the answer is exit.
    using ExitRequestHandler = std::function<void(std::function<void(ExitResponse)> answer)>;
    virtual void setExitRequestHandler(ExitRequestHandler handler) = 0;
    // Names of the plugins the runner registered, in registration order.
    virtual std::vector<std::string> plugins() const = 0;
    virtual void requestRedraw() = 0;
    // The window's first paint waits from holdFirstFrame to releaseFirstFrame (at most
    // a bound the engine sets), so that it shows the page the app is still settling; once
    // the window has been painted these do nothing.
    virtual void holdFirstFrame() = 0;
    virtual void releaseFirstFrame() = 0;
    // Lives exactly as long as the host: the runner may end the engine while the app
    // waits, and the app watches this object to know the host is gone.
    virtual QObject *lifetime() = 0;
};

using AppEntryFunction = void (*)(EngineHost *host);
inline constexpr char appEntrySymbol[] = "quorvelAppMain";

} // namespace quorvel::engine
