/*
 * Checks that callers who ask early share one load of the preferences, that a failed load is tried
 * again, and that stored documents beside the preferences file are read, replaced and moved aside
 * as expected. The loader test steers timing with a semaphore: the load blocks until both requests
 * are in, and a counter makes the first attempt fail. The document tests run against real files in
 * a ScopedHome and compare what is in memory with what is on disk. Failing writes are simulated by
 * replacing the store's writer.
 */
#include "app/core/prefs/preference_loader.h"
#include "app/core/prefs/preferences_access.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A file that cannot be opened reads as empty, so a match with non-empty expected bytes also
// proves that the file exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two callers that ask before the load ends: the load waits at the gate until both
// have asked (a load let through earlier could end before the second caller asks).
std::pair<std::shared_ptr<PreferenceStore>, std::shared_ptr<PreferenceStore>>
twoEarlyCallers(PreferenceLoader &loader, const QString &path, QSemaphore &gate, int &failures)
{
    // Both requests must return while the load is still blocked at the gate. A load run inside
    // request itself would wait for a permit that is released two lines further down.
    QCoro::Task<std::shared_ptr<PreferenceStore>> first = loader.request(path);
    QCoro::Task<std::shared_ptr<PreferenceStore>> second = loader.request(path);
    gate.release();
    std::shared_ptr<PreferenceStore> a, b;
    // The two awaits have separate try blocks, so a failure of the first does not skip the second.
    // A caller that fails leaves its pointer null and adds one to failures.
    try {
        a = awaitTask(std::move(first));
    } catch (const PreferenceError &) {
        ++failures;
    }
    try {
        b = awaitTask(std::move(second));
    } catch (const PreferenceError &) {
        ++failures;
    }
    return {a, b};
}

} // namespace

TEST(PreferenceLoader, EarlyCallersShareOneLoadAndAFailedLoadIsTriedAgain)
{
    ScopedHome home;
    const QString path = home.filePath(QStringLiteral("preferences.json"));
    // The counter and the gate are shared pointers captured by value, so they live as long as the
    // load function that uses them.
    auto attempts = std::make_shared<std::atomic<int>>(0);
    auto gate = std::make_shared<QSemaphore>(0);
    PreferenceLoader loader([attempts, gate](const QString &file) {
        gate->acquire(); // both callers are waiting before the load ends
        // The increment returns the old value: the first load sees 0 and throws, the second sees 1
        // and reads the file.
        if ((*attempts)++ == 0)
            throw PreferenceError("The disk is not mounted yet");
        return PreferenceStore::load(file);
    });

    int failures = 0;
    auto [failedA, failedB] = twoEarlyCallers(loader, path, *gate, failures);
    EXPECT_EQ(failures, 2) << "the failure goes to every waiter";
    EXPECT_EQ(loader.loadCount(), 1);

    // The counter is reset because twoEarlyCallers adds to it. loadCount is not: it includes the
    // failed load, so it stands at 1 here and at 2 after the retry.
    failures = 0;
    auto [a, b] = twoEarlyCallers(loader, path, *gate, failures);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(loader.loadCount(), 2) << "the next request loads again";
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b) << "one store for every caller";

    // Two permits were released and two were used, so a third load would block at the gate. The
    // answer has to come from the store that is already loaded.
    const auto later = awaitTask(loader.request(path));
    EXPECT_EQ(later, a);
    EXPECT_EQ(loader.loadCount(), 2) << "loaded once per run";
}

TEST(PreferenceDocuments, ReadStatesAtLoad)
{
    ScopedHome home;
    const QString prefs = home.filePath(QStringLiteral("preferences.json"));
    const QString settings = home.filePath(QStringLiteral("settings.json"));
    // A document that does not exist is a state of its own, not an error. Its file is looked for
    // in the folder of the preferences file, under the document's name with .json added.
    EXPECT_EQ(PreferenceStore::load(prefs).document(QStringLiteral("settings")).state, StoredDocument::State::absent);

    {
        // The inner scope closes the file, which flushes the bytes before the next load reads
        // them.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"a\": 1}");
    }
    const StoredDocument read = PreferenceStore::load(prefs).document(QStringLiteral("settings"));
    EXPECT_EQ(read.state, StoredDocument::State::read);
    EXPECT_EQ(read.bytes, QByteArray("{\"a\": 1}"));
    EXPECT_LT(read.bytes.capacity(), 4096) << "a small document holds about its own size";
    EXPECT_EQ(read.path, settings);

    // Resizing puts the file one byte over the limit. Such a document is reported as tooLarge and
    // its bytes stay empty, so a caller has to look at the state before using them.
    ASSERT_TRUE(QFile::resize(settings, PreferenceStore::documentLimit + 1));
    const StoredDocument large = PreferenceStore::load(prefs).document(QStringLiteral("settings"));
    EXPECT_EQ(large.state, StoredDocument::State::tooLarge);
    EXPECT_TRUE(large.bytes.isEmpty());
}

TEST(PreferenceDocuments, AFailingWriteKeepsTheFileAndTheCopyInMemory)
{
    ScopedHome home;
    auto store = std::make_shared<PreferenceStore>(home.filePath(QStringLiteral("preferences.json")));
    PreferencesAccess access(store);
    awaitTask(access.writeSettingsText("first"));
    EXPECT_EQ(readAll(home.filePath(QStringLiteral("settings.json"))), QByteArray("first"));
    EXPECT_EQ(access.settingsDocument().bytes, QByteArray("first"));

    // A writer reports failure by returning the error text. This one touches no file, so whatever
    // changes after it is set has changed in memory alone.
    store->setWriter([](const QString &, const QByteArray &) -> std::optional<QString> {
        return QStringLiteral("Read-only file system");
    });
    // The copy in memory may take the new text only once the write has succeeded; otherwise it
    // would show "second" while the disk still holds "first".
    EXPECT_THROW(awaitTask(access.writeSettingsText("second")), PreferenceError);
    EXPECT_EQ(readAll(home.filePath(QStringLiteral("settings.json"))), QByteArray("first"));
    EXPECT_EQ(access.settingsDocument().bytes, QByteArray("first"));

    // A small preference's failing write reaches the caller too.
    EXPECT_THROW(access.setBool(QStringLiteral("chatOpen"), true), PreferenceError);
    EXPECT_FALSE(access.boolValue(QStringLiteral("chatOpen")));
}

TEST(PreferenceDocuments, KeptAsideUnderAFreeName)
{
    ScopedHome home;
    PreferenceStore store(home.filePath(QStringLiteral("preferences.json")));
    EXPECT_FALSE(store.keepDocumentAside(QStringLiteral("settings"))) << "no file, nothing to keep";
    const QString path = home.filePath(QStringLiteral("settings.json"));
    // Keeping a document aside moves its file away, so the rounds can write the same path again.
    // The first copy gets the plain suffix and numbering starts at 2 for the next one.
    for (const char *content : {"one", "two", "three"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // The file object lives until the end of the round, so it is closed by hand to flush the
        // content before the file is moved.
        file.close();
        ASSERT_TRUE(store.keepDocumentAside(QStringLiteral("settings")));
    }
    EXPECT_EQ(readAll(path + QStringLiteral(".unreadable")), QByteArray("one"));
    EXPECT_EQ(readAll(path + QStringLiteral(".unreadable-2")), QByteArray("two"));
    EXPECT_EQ(readAll(path + QStringLiteral(".unreadable-3")), QByteArray("three"));
    EXPECT_FALSE(QFile::exists(path));
}
