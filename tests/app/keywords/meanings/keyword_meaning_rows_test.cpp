// The meanings' and the keyword tasks' rows of the services, resolved from a real
// container over a real database file.

#include "app/core/settings/settings_store.h"
#include "app/keywords/meanings/keyword_meanings_service.h"
#include "app/keywords/meanings/keyword_task_rows.h"
#include "tests/app/core/tasks/task_test_kit.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

TrackedKeyword keywordIn(const char *uid, const char *market, const char *phrase)
{
    TrackedKeyword keyword;
    keyword.uid = uid;
    keyword.appId = QStringLiteral("app");
    keyword.marketCode = market;
    keyword.phrase = phrase;
    return keyword;
}

std::shared_ptr<ServiceContainer> servicesWith(void (*add)(ServiceSeeds &))
{
    ServiceSeeds seeds;
    add(seeds);
    return awaitTask(registerServices(seeds));
}

QStringList uidsOf(const std::vector<TrackedKeyword> &keywords)
{
    QStringList uids;
    for (const TrackedKeyword &keyword : keywords)
        uids << keyword.uid;
    uids.sort(); // which keywords, not their order
    return uids;
}

// The store announces its writes on a queued call; a finished write's call may still be waiting.
void deliverAnnouncements()
{
    QCoreApplication::sendPostedEvents();
}

TEST(KeywordMeaningRows, MeaningsFollowTheSettingsLanguageAndAreAnnouncedOnce)
{
    ScopedHome home;
    auto container = servicesWith(&addKeywordMeaningsRow);
    ASSERT_NE(container, nullptr);
    KeywordsStore &store = container->resolve<KeywordsStore>();
    awaitTask(store.addKeywordRows({keywordIn("k-us", "us", "budget"), keywordIn("k-jp", "jp", "家計簿"),
                                    keywordIn("k-de", "de", "haushaltsbuch")}));
    deliverAnnouncements();
    const auto meanings = container->make<KeywordMeaningsUseCase>();
    // English meanings by default: the English market's keyword needs none.
    EXPECT_EQ(uidsOf(awaitTask(meanings->keywordsNeedingMeaning("app"))), QStringList({"k-de", "k-jp"}));

    QSignalSpy changes(&store, &KeywordsStore::keywordsChanged);
    awaitTask(meanings->writeMeanings("app", {}, "en")); // nothing to write: nothing announced
    deliverAnnouncements();
    EXPECT_EQ(changes.count(), 0);
    awaitTask(meanings->writeMeanings("app", {{"k-jp", "household budget"}, {"k-de", "budget book"}}, "en"));
    deliverAnnouncements();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), "app");
    EXPECT_FALSE(changes.at(0).at(1).toBool()); // the phrases stay as they were
    EXPECT_TRUE(awaitTask(meanings->keywordsNeedingMeaning("app")).empty());

    // Another language asked in the settings: every keyword but those written in it.
    awaitTask(container->resolve<SettingsStore>().applySettingsChange([](const AppSettings &current) {
        AppSettings next = current;
        next.meaningLanguage = QStringLiteral("de");
        return next;
    }));
    EXPECT_EQ(uidsOf(awaitTask(meanings->keywordsNeedingMeaning("app"))), QStringList({"k-jp", "k-us"}));
    awaitTask(container->disposeAll());
}

// Runs until stopped, as a finder or a bring job would, and records what it was given.
struct JobDouble : KeywordFinder, BringRunner
{
    QStringList asked;
    static QCoro::Task<TaskOutcome> untilStopped(TaskHandle handle)
    {
        co_await handle.stopped();
        co_return TaskOutcome{};
    }
    QCoro::Task<TaskOutcome> findKeywords(TaskHandle handle, TrackedApp, QStringList markets,
                                          FindKeywordsOptions) override
    {
        asked << "find " + markets.join(',');
        return untilStopped(std::move(handle));
    }
    QCoro::Task<TaskOutcome> bringFromMarket(TaskHandle handle, TrackedApp, QString from, QStringList targets) override
    {
        asked << "bring " + from + " " + targets.join(',');
        return untilStopped(std::move(handle));
    }
    QCoro::Task<TaskOutcome> bringKeywords(TaskHandle handle, TrackedApp, QStringList uids,
                                           QStringList targets) override
    {
        asked << "bring " + uids.join(',') + " " + targets.join(',');
        return untilStopped(std::move(handle));
    }
};

TEST(KeywordMeaningRows, TheTaskRowsQueueOnTheServicesQueueWithTheirJobs)
{
    ScopedHome home;
    auto container = servicesWith(&addKeywordTaskRows);
    ASSERT_NE(container, nullptr);
    // The jobs come with their own area; until then the use cases cannot be made.
    EXPECT_THROW(container->make<StartFindKeywordsTaskUseCase>(), ServiceContainerError);
    EXPECT_THROW(container->make<StartBringKeywordsTaskUseCase>(), ServiceContainerError);

    auto jobs = std::make_shared<JobDouble>();
    container->add<KeywordFinder>(jobs);
    container->add<BringRunner>(jobs);
    TaskQueue &queue = container->resolve<TaskQueue>();
    const TrackedApp app = trackedApp("app");

    const auto find = container->make<StartFindKeywordsTaskUseCase>();
    const auto first = (*find)(app, {"us", "gb"}, {});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, ETaskKind::findKeywords);
    // A second use case sees the first one's task: they share the services' queue.
    const auto second = (*container->make<StartFindKeywordsTaskUseCase>())(app, {"gb", "de"}, {});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->markets, QStringList({"de"}));

    const auto bring = container->make<StartBringKeywordsTaskUseCase>();
    ASSERT_TRUE(bring->fromMarket(app, "us", {"de"}, EActionOrigin::chat));
    EXPECT_FALSE(bring->fromMarket(app, "us", {"de"}));
    const auto picked = bring->ofKeywords(app, {keywordIn("k1", "us", "budget")}, {"fr"});
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->keywordIds, QStringList({"k1"}));
    EXPECT_EQ(queue.currentTaskList().size(), 4);

    ASSERT_TRUE(spinUntil([&] { return jobs->asked.contains("find us,gb") && jobs->asked.contains("bring us de"); }));
    queue.stopAllTasks();
    ASSERT_TRUE(spinUntil([&] { return queue.runningCount() == 0; }));
    awaitTask(container->disposeAll());
}

} // namespace
