/*
 * Merges simultaneous requests for the preferences into one load on a worker thread. Callers share
 * a pending future, and the finished store is kept for later requests of the same path. The
 * members have no lock, so requests belong on one thread, and the loader must outlive its waiters.
 */
#include "app/core/prefs/preference_loader.h"

#include "platform/desktop/support_folder.h"

#include <qcoro/qcorofuture.h>

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {

PreferenceLoader::PreferenceLoader(LoadFunction load) : m_load(std::move(load)) {}

QCoro::Task<std::shared_ptr<PreferenceStore>> PreferenceLoader::request(QString path)
{
    if (m_loaded && m_loadedPath == path)
        co_return m_loaded;
    if (!m_pending || m_pending->path != path) {
        ++m_loads;
        LoadFunction load = m_load;
        // The worker captures copies and returns a failure as text, so each waiter can throw its
        // own PreferenceError.
        QFuture<Outcome> started = QtConcurrent::run([load, path]() {
            Outcome outcome;
            try {
                outcome.store = std::make_shared<PreferenceStore>(load(path));
            } catch (const std::exception &error) {
                outcome.failure = QString::fromUtf8(error.what());
            } catch (...) {
                outcome.failure = QStringLiteral("The preferences could not be loaded");
            }
            return outcome;
        });
        m_pending = Pending{path, started, m_loads};
    }
    // Copied before the wait, since m_pending may be reset or replaced meanwhile. If path A is
    // load 1 and path B then starts load 2, A's waiter sees generation 2, leaves it pending and
    // still returns A's store.
    QFuture<Outcome> waiting = m_pending->future;
    const int generation = m_pending->generation;
    const Outcome outcome = co_await waiting;
    // The first waiter to wake settles the shared state; the others find it settled.
    if (m_pending && m_pending->generation == generation) {
        m_pending.reset();
        if (outcome.store) {
            m_loaded = outcome.store;
            m_loadedPath = path;
        }
    }
    if (!outcome.store)
        throw PreferenceError(outcome.failure.toStdString());
    co_return outcome.store;
}

PreferenceLoader &sharedPreferenceLoader()
{
    static PreferenceLoader *loader = new PreferenceLoader();
    return *loader;
}

QString preferencesFilePath()
{
    return desktop::supportFilePath(QString::fromLatin1(PreferenceStore::fileName));
}

} // namespace quorvel
