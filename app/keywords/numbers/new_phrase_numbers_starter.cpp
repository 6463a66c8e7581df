/*
 * Listens for added phrases and queues one numbers task for each module that serves the app's
 * store. The constructor connects the feed's signal to startTasks, which takes a snapshot of the
 * modules, filters it and calls the queue function. The connection goes into the registry, so
 * dispose can end the listening.
 */
#include "app/keywords/numbers/new_phrase_numbers_starter.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/numbers/phrases_added_feed.h"

namespace quorvel {

namespace {

bool servesStore(const ModuleManifest &manifest, EStore store)
{
    // Either part is enough: a module may serve the store through its numbers scope or through its
    // formula.
    return (manifest.numbers && manifest.numbers->scope.stores.count(store)) ||
        (manifest.formula && manifest.formula->stores.count(store));
}

} // namespace

NewPhraseNumbersStarter::NewPhraseNumbersStarter(std::shared_ptr<PhrasesAddedFeed> feed, NumberModules numberModules,
                                                 QueueTask queue, NoticeService *notices, QObject *parent)
    : QObject(parent)
    , m_feed(std::move(feed))
    , m_numberModules(std::move(numberModules))
    , m_queue(std::move(queue))
    , m_notices(notices)
{
    m_registry.add(connect(m_feed.get(), &PhrasesAddedFeed::phrasesAdded, this,
                           [this](const TrackedApp &app, const QStringList &, const QStringList &keywordIds) {
                               startTasks(app, keywordIds);
                           }));
}

void NewPhraseNumbersStarter::startTasks(const TrackedApp &app, const QStringList &keywordIds)
{
    // A copy: queueing may change the modules, and the walk goes on over those of the event.
    const std::vector<std::shared_ptr<const ModuleManifest>> modules =
        m_numberModules ? m_numberModules() : std::vector<std::shared_ptr<const ModuleManifest>>();
    // The try surrounds the whole loop, so the first module whose queueing throws ends the walk,
    // and the modules after it get no task for this event.
    try {
        for (const auto &manifest : modules) {
            if (!manifest || !servesStore(*manifest, app.store))
                continue;
            // Built anew for each module, so no request shares state with the one before.
            NumbersTaskRequest request;
            request.keywordIds = keywordIds;
            request.unlimited = true;
            m_queue(app, manifest->id, request);
        }
    } catch (const std::exception &error) {
        if (m_notices)
            m_notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
}

} // namespace quorvel
