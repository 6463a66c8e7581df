#include "platform/engine/engine.h"

#include "platform/diagnostics/log.h"
#include "platform/engine/first_frame_hold.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibrary>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace quorvel::engine {

EngineProject EngineProject::fromBaseFolder(const QString &baseFolder)
{
    const QDir base(QDir(QCoreApplication::applicationDirPath()).filePath(baseFolder));
    EngineProject project;
    project.baseFolder = base.path();
    project.assetsFolder = base.filePath(QStringLiteral("assets"));
    project.icuDataFile = base.filePath(QStringLiteral("icudtl.dat"));
    project.appLibrary = base.filePath(QStringLiteral("libquorvel-app.so"));
    return project;
}

// One side of the messenger. Messages go to the peer's handler on a later turn of
// the loop; replies come back the same way.
class Engine::Endpoint : public BinaryMessenger
{
public:
    explicit Endpoint(Engine *engine) : m_engine(engine) {}
    void setPeer(Endpoint *peer) { m_peer = peer; }

    void send(const std::string &channel, std::vector<uint8_t> message, BinaryReply reply) override
    {
        QPointer<Engine> engine = m_engine;
        Endpoint *peer = m_peer;
        QMetaObject::invokeMethod(
            m_engine,
            [engine, peer, channel, message = std::move(message), reply = std::move(reply)]() mutable {
                if (!engine)
                    return;
                peer->deliver(channel, std::move(message), std::move(reply));
            },
            Qt::QueuedConnection);
    }

    void setMessageHandler(const std::string &channel, BinaryMessageHandler handler) override
    {
        if (handler)
            m_handlers[channel] = std::move(handler);
        else
            m_handlers.erase(channel);
    }

private:
    void deliver(const std::string &channel, std::vector<uint8_t> message, BinaryReply reply)
    {
        // The reply travels back asynchronously too, and at most once.
        QPointer<Engine> engine = m_engine;
        auto answered = std::make_shared<bool>(false);
        BinaryReply queuedReply = [engine, answered,
                                   reply = std::move(reply)](std::optional<std::vector<uint8_t>> bytes) mutable {
            if (*answered || !engine)
                return;
            *answered = true;
            if (!reply)
                return;
            QMetaObject::invokeMethod(
                engine, [reply = std::move(reply), bytes = std::move(bytes)]() mutable { reply(std::move(bytes)); },
                Qt::QueuedConnection);
        };
        const auto found = m_handlers.find(channel);
        if (found == m_handlers.end()) {
            queuedReply(std::nullopt);
            return;
        }
        // A copy: the handler may replace itself while it runs.
        BinaryMessageHandler handler = found->second;
        handler(std::move(message), std::move(queuedReply));
    }

    Engine *m_engine;
    Endpoint *m_peer = nullptr;
    std::map<std::string, BinaryMessageHandler> m_handlers;
};

class Engine::Host : public EngineHost
{
public:
    explicit Host(Engine *engine) : m_engine(engine) {}

    BinaryMessenger &messenger() override { return *m_engine->m_appSide; }
    std::vector<std::string> arguments() const override { return m_engine->m_project.entrypointArguments; }
    void setRootWidget(QWidget *widget) override
    {
        QWidget *view = m_engine->m_view;
        if (!view)
            return;
        auto *layout = view->layout();
        while (auto *item = layout->takeAt(0)) {
            if (auto *old = item->widget())
                old->deleteLater();
            delete item;
        }
        layout->addWidget(widget);
        m_engine->forceRedraw();
        // Watched from the root on, so that a hold knows whether the window was painted.
        (void)m_engine->firstFrameHold();
        // The app's first frame is its root: a window shown before it would flash an empty
        // ground in the stock colours.
        if (!m_engine->m_hasRoot) {
            m_engine->m_hasRoot = true;
            QTimer::singleShot(0, m_engine, &Engine::flushFrameCallbacks);
        }
    }
    void setExitRequestHandler(ExitRequestHandler handler) override { m_engine->m_exitHandler = std::move(handler); }
    std::vector<std::string> plugins() const override { return m_engine->m_plugins; }
    void requestRedraw() override { m_engine->forceRedraw(); }
    void holdFirstFrame() override
    {
        if (FirstFrameHold *hold = m_engine->firstFrameHold())
            hold->hold();
    }
    void releaseFirstFrame() override
    {
        if (m_engine->m_firstFrameHold)
            m_engine->m_firstFrameHold->release();
    }
    QObject *lifetime() override { return m_engine; }

private:
    Engine *m_engine;
};

Engine::Engine(EngineProject project, QObject *parent)
    : QObject(parent)
    , m_project(std::move(project))
    , m_runnerSide(std::make_unique<Endpoint>(this))
    , m_appSide(std::make_unique<Endpoint>(this))
    , m_host(std::make_unique<Host>(this))
{
    m_runnerSide->setPeer(m_appSide.get());
    m_appSide->setPeer(m_runnerSide.get());
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("engineView"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

Engine::~Engine()
{
    // The view belongs to the window once it is its child; a free view is ours.
    if (m_view && !m_view->parent())
        delete m_view;
    // The library stays loaded: code of it may still be on the stack of queued
    // events, and the process ends soon after the engine.
}

BinaryMessenger &Engine::messenger()
{
    return *m_runnerSide;
}

QWidget *Engine::view() const
{
    return m_view;
}

bool Engine::run()
{
    m_library = std::make_unique<QLibrary>(m_project.appLibrary);
    if (!m_library->load()) {
        m_error = QStringLiteral("The app library does not load: ") + m_library->errorString();
        return false;
    }
    auto entry = reinterpret_cast<AppEntryFunction>(m_library->resolve(appEntrySymbol));
    if (!entry) {
        m_error = QStringLiteral("The app library has no entry ") + QLatin1String(appEntrySymbol);
        return false;
    }
    startEntry(entry);
    return true;
}

void Engine::runWithEntry(AppEntryFunction entry)
{
    startEntry(entry);
}

void Engine::startEntry(AppEntryFunction entry)
{
    QMetaObject::invokeMethod(
        this,
        [this, entry]() {
            entry(m_host.get());
            forceRedraw();
        },
        Qt::QueuedConnection);
}

FirstFrameHold *Engine::firstFrameHold()
{
    if (!m_firstFrameHold && m_view) {
        // Only a window already made watches its exposures; a later one paints unheld.
        QWidget *window = m_view->window();
        if (QWindow *handle = window->windowHandle())
            m_firstFrameHold = new FirstFrameHold(handle, this);
    }
    return m_firstFrameHold;
}

void Engine::registerPlugin(const std::string &name)
{
    m_plugins.push_back(name);
}

void Engine::requestNextFrame(std::function<void()> callback)
{
    m_frameCallbacks.push_back(std::move(callback));
    // Before the app has set its root there is no frame yet; the root flushes the list.
    if (m_hasRoot)
        QTimer::singleShot(0, this, &Engine::flushFrameCallbacks);
}

void Engine::flushFrameCallbacks()
{
    auto ready = std::move(m_frameCallbacks);
    m_frameCallbacks.clear();
    for (auto &callback : ready)
        callback();
}

void Engine::forceRedraw()
{
    if (m_view)
        m_view->update();
}

void Engine::reloadSystemFonts()
{
    // Qt follows font changes of the system itself; a redraw shows them.
    forceRedraw();
}

void Engine::requestAppExit(std::function<void(ExitResponse)> answer)
{
    if (!m_exitHandler) {
        answer(ExitResponse::exit);
        return;
    }
    QPointer<Engine> alive = this;
    m_exitHandler([alive, answer = std::move(answer)](ExitResponse response) {
        if (alive)
            answer(response);
    });
}

} // namespace quorvel::engine
