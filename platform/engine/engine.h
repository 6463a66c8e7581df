#pragma once

// The engine runs the app library inside the runner's window: it loads the library,
// starts its entry on the event loop with the process's arguments, hosts its root
// screen in the view, carries the messages between the runner and the app, and
// offers frame callbacks, redraws and exit requests.

#include "platform/engine/binary_messenger.h"
#include "platform/engine/engine_host.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLibrary;
class QWidget;

namespace quorvel::engine {

class FirstFrameHold;

// Where the app lives, relative to the program's folder unless absolute.
struct EngineProject
{
    QString baseFolder;
    QString assetsFolder;
    QString icuDataFile;
    QString appLibrary;
    std::vector<std::string> entrypointArguments;

    // The layout next to the program: the folder of the app's bundled data files
    // "<base>/assets", "<base>/icudtl.dat" and the app library "<base>/libquorvel-app.so".
    static EngineProject fromBaseFolder(const QString &baseFolder);
};

class Engine : public QObject
{
    Q_OBJECT

public:
    explicit Engine(EngineProject project, QObject *parent = nullptr);
    ~Engine() override;

    const EngineProject &project() const { return m_project; }

    // Loads the app library and starts its entry on the next turn of the event loop.
    // Returns false, with errorString() set, when the library or its entry is missing.
    bool run();
    // Starts an entry linked into this program instead of a library (tests, tools).
    void runWithEntry(AppEntryFunction entry);
    QString errorString() const { return m_error; }

    // The runner's side of the messenger.
    BinaryMessenger &messenger();
    // The view that shows the app's root screen; owned by the engine until a
    // window takes it as its child content.
    QWidget *view() const;

    void registerPlugin(const std::string &name);
    std::vector<std::string> plugins() const { return m_plugins; }

    // Calls back once, after the app has produced its next frame (none before it has
    // set its root screen).
    void requestNextFrame(std::function<void()> callback);
    void forceRedraw();
    void reloadSystemFonts();

    // Asks the app whether the application may end; answers exit at once when the
    // app has not installed a handler.
    void requestAppExit(std::function<void(ExitResponse)> answer);

private:
    class Endpoint;
    class Host;
    // The hold of the window's first paint; none while the view has no native window.
    FirstFrameHold *firstFrameHold();

    void startEntry(AppEntryFunction entry);
    void flushFrameCallbacks();

    EngineProject m_project;
    QString m_error;
    std::unique_ptr<QLibrary> m_library;
    std::unique_ptr<Endpoint> m_runnerSide;
    std::unique_ptr<Endpoint> m_appSide;
    std::unique_ptr<Host> m_host;
    QPointer<QWidget> m_view;
    std::vector<std::string> m_plugins;
    EngineHost::ExitRequestHandler m_exitHandler;
    bool m_hasRoot = false;
    std::vector<std::function<void()>> m_frameCallbacks;
    FirstFrameHold *m_firstFrameHold = nullptr; // a child of the engine
};

} // namespace quorvel::engine
