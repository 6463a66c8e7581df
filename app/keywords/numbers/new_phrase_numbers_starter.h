#pragma once

#include "app/core/controllers/disposables_registry.h"
#include "app/keywords/numbers/numbers_task_queue.h"
#include "app/sources/modules/module_manifest.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace quorvel {

class NoticeService;
class PhrasesAddedFeed;

// Gets the numbers of phrases just added to an app without the user asking: one quiet
// numbers task, outside the queue's limit, per number module serving the app's store,
// limited to the new phrases' keywords.
class NewPhraseNumbersStarter : public QObject
{
    Q_OBJECT
public:
    using NumberModules = std::function<std::vector<std::shared_ptr<const ModuleManifest>>()>;
    using QueueTask = std::function<TaskRecord(const TrackedApp &, const QString &sourceId, NumbersTaskRequest)>;

    NewPhraseNumbersStarter(std::shared_ptr<PhrasesAddedFeed> feed, NumberModules numberModules, QueueTask queue,
                            NoticeService *notices, QObject *parent = nullptr);

    void dispose() { m_registry.dispose(); }

private:
    void startTasks(const TrackedApp &app, const QStringList &keywordIds);

    std::shared_ptr<PhrasesAddedFeed> m_feed; // kept as long as the starter listens
    NumberModules m_numberModules;
    QueueTask m_queue;
    NoticeService *m_notices;
    DisposablesRegistry m_registry;
};

} // namespace quorvel
