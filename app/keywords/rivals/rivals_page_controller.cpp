/*
 * Splits the competitors of the open app into followed and suggested ones, scored against the
 * keyword rows of the market. reload reads the stored records into m_records, and refreshStandings
 * derives both lists from these records and the workspace's values. Following, ignoring and
 * unfollowing write to the store and don't touch m_records; the list is read again when the store
 * signals a change for the open app. Coroutines copy m_alive before they wait and test it before
 * they use the object again.
 */
#include "app/keywords/rivals/rivals_page_controller.h"

#include "app/core/db/rivals_store.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/workspace/workspace_helpers.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace quorvel {

namespace {

QStringList categoriesOf(const DBRivalItem &record)
{
    QStringList categories;
    if (!record.categories)
        return categories;
    // The categories are stored as the text of a JSON array. Text that doesn't parse gives an
    // empty array and so no categories.
    for (const auto &value : QJsonDocument::fromJson(record.categories->toUtf8()).array())
        categories.append(value.toString());
    return categories;
}

DBRivalItem recordOf(const QString &appId, const AppCard &card, bool ignored, const QDateTime &since)
{
    DBRivalItem record;
    // The two ids differ in kind: forAppId is the workspace's id of the open app, appId the id on
    // the competitor's card.
    record.forAppId = appId;
    record.appId = card.id;
    record.name = card.name;
    record.subtitle = card.subtitle;
    record.developer = card.developer;
    record.iconUrl = card.iconUrl;
    record.ratings = card.ratings;
    record.installs = card.installs;
    record.installsBelow = card.installsBelow;
    record.ignored = ignored;
    record.since = since;
    return record;
}

} // namespace

RivalsPageController::RivalsPageController(std::shared_ptr<WorkspaceController> workspace, RivalsPageServices services,
                                           QObject *parent)
    : QObject(parent)
    , m_workspace(std::move(workspace))
    , m_services(services)
{
    WorkspaceController &w = *m_workspace;
    for (SharedValueBase *value : QList<SharedValueBase *>{&w.marketRows, &w.openApp, &w.rivals})
        m_connections.append(connect(value, &SharedValueBase::changed, this, [this] { refreshStandings(); }));
    if (m_services.rivals)
        m_connections.append(connect(m_services.rivals, &RivalsStore::rivalsChanged, this, [this](const QString &id) {
            if (id == m_workspace->appId())
                reload();
        }));
    // Runs before the records are read, so suggestions from the rows can show while the followed
    // list is still empty.
    refreshStandings();
    reload();
}

RivalsPageController::~RivalsPageController()
{
    dispose();
}

void RivalsPageController::dispose()
{
    *m_alive = false;
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
}

void RivalsPageController::showError(const QString &text) const
{
    if (m_services.notices)
        m_services.notices->showErrorNotice(text);
}

QCoro::Task<void> RivalsPageController::reload()
{
    if (!m_services.rivals || !*m_alive)
        co_return;
    // Numbers the reads so that only the newest is kept. If read 1 ends after read 2 has started,
    // it finds m_reloads at 2 and drops its records.
    const int reload = ++m_reloads;
    std::shared_ptr<bool> alive = m_alive;
    try {
        auto reading = m_services.rivals->rivalsOfApp(m_workspace->appId());
        std::vector<DBRivalItem> records = co_await std::move(reading);
        // The flag is tested before m_reloads, since the member may be gone after the wait.
        if (!*alive || reload != m_reloads)
            co_return;
        m_records = std::move(records);
        refreshStandings();
    } catch (const std::exception &error) {
        if (*alive)
            showError(workspace::errorText(error));
    }
}

void RivalsPageController::refreshStandings()
{
    if (!*m_alive)
        return;
    WorkspaceController &w = *m_workspace;
    std::vector<KeywordRow> rows;
    // Muted keywords count neither for the scores of followed competitors nor for the suggestions.
    for (const KeywordRow &row : *w.marketRows.value())
        if (!row.keyword.muted)
            rows.push_back(row);
    std::vector<KeywordStanding> followed;
    for (const DBRivalItem &record : m_records)
        if (!record.ignored)
            followed.push_back(rankStanding(record, rows));
    // Highest score first; equal scores keep the order of the stored records.
    std::stable_sort(followed.begin(), followed.end(),
                     [](const KeywordStanding &a, const KeywordStanding &b) { return a.score > b.score; });
    followedStandings.set(std::move(followed));

    QSet<QString> known;
    // Ignored competitors are included although they were left out above: this set tells the
    // search for suggestions which apps are already decided on.
    for (const DBRivalItem &record : m_records)
        known.insert(record.appId);
    const auto &app = w.openApp.value();
    // The app's own listing appears in results for its keywords as well, so it is marked as known
    // too.
    if (app && app->storeId)
        known.insert(*app->storeId);
    const bool idea = app && app->kind == EAppKind::idea;
    suggestedStandings.set(
        topRivalsFromResults(idea ? suggestedForIdea : suggestedForApp, rows, known, app ? app->developer : QString()));
}

std::vector<KeywordStanding> RivalsPageController::rivalsInCategoryOrder() const
{
    const auto &app = m_workspace->openApp.value();
    const QStringList own = app ? app->categories : QStringList{};
    std::vector<KeywordStanding> near;
    std::vector<KeywordStanding> apart;
    for (const KeywordStanding &standing : followedStandings.value()) {
        const QStringList theirs = categoriesOf(standing.rival);
        // A competitor without known categories counts as sharing one, so missing data doesn't
        // push it back.
        const bool shares = theirs.isEmpty() ||
            std::any_of(theirs.begin(), theirs.end(), [&](const QString &c) { return own.contains(c); });
        (shares ? near : apart).push_back(standing);
    }
    // Both parts keep the score order. With scores 9 apart, 7 near, 5 near, the result is 7, 5, 9.
    near.insert(near.end(), apart.begin(), apart.end());
    return near;
}

// The card is taken by value because a coroutine may outlive the caller's object. Follow and
// ignore differ just in the flag stored with the record.
QCoro::Task<void> RivalsPageController::saveRecord(AppCard card, bool ignored)
{
    if (!m_services.rivals)
        co_return;
    // Copied before the wait: showError reads a member, so after a failure the flag has to be
    // tested through this copy.
    std::shared_ptr<bool> alive = m_alive;
    try {
        auto saving =
            m_services.rivals->saveRival(recordOf(m_workspace->appId(), card, ignored, QDateTime::currentDateTime()));
        co_await std::move(saving);
    } catch (const std::exception &error) {
        if (*alive)
            showError(workspace::errorText(error));
    }
}

QCoro::Task<void> RivalsPageController::followRival(AppCard card)
{
    const auto &app = m_workspace->openApp.value();
    // Compared by store id, as that is what a card carries. An app without a store id can't match.
    if (app && app->storeId && *app->storeId == card.id) {
        showError(texts::currentTranslations().rivals().messages().itself());
        co_return;
    }
    auto saving = saveRecord(std::move(card), false);
    co_await std::move(saving);
}

QCoro::Task<void> RivalsPageController::ignoreRival(AppCard card)
{
    auto saving = saveRecord(std::move(card), true);
    co_await std::move(saving);
}

QCoro::Task<void> RivalsPageController::unfollowRival(AppCard card)
{
    if (!m_services.rivals)
        co_return;
    std::shared_ptr<bool> alive = m_alive;
    // The loop waits between removals, and a reload may replace m_records in the meantime.
    // Iterating over a copy keeps the iterators valid.
    const std::vector<DBRivalItem> records = m_records;
    for (const DBRivalItem &record : records) {
        if (record.appId != card.id)
            continue;
        try {
            // The record's own forAppId is used, so the removal still fits its record if another
            // app is opened during the wait.
            auto removing = m_services.rivals->removeRival(record.forAppId, record.appId);
            co_await std::move(removing);
        } catch (const std::exception &error) {
            if (*alive)
                showError(workspace::errorText(error));
            // The first failure ends the loop, so one notice is shown, not one per record.
            co_return;
        }
    }
}

} // namespace quorvel
