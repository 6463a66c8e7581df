#pragma once

#include "app/core/prefs/preference_store.h"

#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Loads the preferences once per run, off the event loop. Every early caller waits for
// the same load and gets the same store; a failed load fails every waiter and is
// forgotten, so the next request loads again.
class PreferenceLoader
{
public:
    // Reads the preferences at a path; blocking, run on a worker thread.
    using LoadFunction = std::function<PreferenceStore(const QString &path)>;

    explicit PreferenceLoader(LoadFunction load = &PreferenceStore::load);

    // The store of the file at `path`. A request for another path than the loaded one
    // (only tests move the support folder) loads that one.
    QCoro::Task<std::shared_ptr<PreferenceStore>> request(QString path);

    // How many loads were started.
    int loadCount() const { return m_loads; }

private:
    struct Outcome
    {
        std::shared_ptr<PreferenceStore> store;
        QString failure;
    };
    struct Pending
    {
        QString path;
        QFuture<Outcome> future;
        int generation = 0;
    };

    LoadFunction m_load;
    std::optional<Pending> m_pending;
    std::shared_ptr<PreferenceStore> m_loaded;
    QString m_loadedPath;
    int m_loads = 0;
};

// The loader of this process.
PreferenceLoader &sharedPreferenceLoader();

// The preferences file of the support folder (created when missing).
QString preferencesFilePath();

} // namespace quorvel
