/*
 * Sets up everything a numbers task needs to run inside a test and drives that task to its end
 * without real waiting. A test installs modules, adds keywords, hands services() to the task it
 * puts on the queue and calls drive(). While the event loop turns, drive() compares the task's
 * record with the manual wait clock and moves that clock forward. Afterwards the test can read the
 * requests the module logged, the waits that were passed and the rows in the database file.
 */
#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/core/tasks/task_queue.h"
#include "app/core/util/clock.h"
#include "app/keywords/numbers/numbers_task_queue.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/runtime/module_manager.h"
#include "platform/desktop/launch/program_search.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>

namespace quorvel::test {

// A real database, the Python numbers module copied into folders of its own (its
// manifest and script written by the test), the task queue and manual clocks: the
// app's day stands still and the waits move only when the world moves them.
class NumbersTaskWorld
{
public:
    using json = nlohmann::ordered_json;

    // Same date as the manual app clock below; change both together.
    static constexpr auto today = "2026-03-10";

    NumbersTaskWorld()
    {
        // Each setter returns the clock it replaces, kept for the destructor. The members are
        // already constructed by now, so their constructors ran under the previous clocks.
        m_previousWaits = setWaitClock(waits);
        m_previousClock = setAppClock(clock);
        app.id = QStringLiteral("app-1");
        app.name = QStringLiteral("Step Counter");
        app.store = EStore::appStore;
        app.markets = {QStringLiteral("us"), QStringLiteral("de")};
    }
    ~NumbersTaskWorld()
    {
        // The order matters: tasks use the modules through services(), so the queue drains before
        // the modules are disposed, and the process-wide clocks go back only once neither is
        // running.
        awaitTask(queue.drainTaskQueue());
        awaitTask(modules.disposeModules());
        setWaitClock(m_previousWaits);
        setAppClock(m_previousClock);
    }

    // A manifest of the module: numbers for the App Store unless changed.
    static json manifestOf(const QString &id, const std::function<void(json &)> &change = {})
    {
        json manifest = json::parse(R"({
          "format": "quorvel-module", "version": 1,
          "module": {"id": "", "name": "", "version": "1.0", "description": "Numbers made up from phrases."},
          "run": {"command": ["python3", "numbers_module.py"]},
          "answerLimit": 5,
          "limit": {"every": 0.000001},
          "numbers": {"stores": ["appStore"], "volume": {"from": 0, "to": 1000},
                      "difficulty": {"from": 0, "to": 100000}, "perRequest": 50, "marketsPerRequest": 1}
        })");
        manifest["module"]["id"] = id.toStdString();
        manifest["module"]["name"] = (QStringLiteral("Numbers ") + id).toStdString();
        // Runs last, so a change may override anything set above, the id included; installOne()
        // reads the id back from the result.
        if (change)
            change(manifest);
        return manifest;
    }

    // Installs the modules (id -> manifest, answers scripted when a script is given).
    void install(const std::map<QString, std::pair<json, std::optional<json>>> &wanted)
    {
        std::vector<InstalledModule> installed;
        for (const auto &[id, module] : wanted) {
            const QString folder = m_folders.filePath(id);
            QDir().mkpath(folder);
            const QDir fixture(fixtureModule(QStringLiteral("python-numbers")));
            // QFile::copy refuses to overwrite, so a second install of the same id needs the old
            // script removed first.
            QFile::remove(folder + QStringLiteral("/numbers_module.py"));
            QFile::copy(fixture.filePath(QStringLiteral("numbers_module.py")),
                        folder + QStringLiteral("/numbers_module.py"));
            write(folder + QStringLiteral("/quorvel-module.json"), module.first.dump());
            // Installing the same id again without a script leaves an earlier script.json in
            // place.
            if (module.second)
                write(folder + QStringLiteral("/script.json"), module.second->dump());
            installed.push_back({id, folder, {}, std::nullopt});
        }
        // Receives the whole list, in id order since the map is sorted.
        awaitTask(modules.applySettings(installed, {}));
    }
    void installOne(const json &manifest, std::optional<json> script = std::nullopt)
    {
        const QString id = QString::fromStdString(manifest["module"]["id"].get<std::string>());
        install({{id, {manifest, std::move(script)}}});
    }

    // The requests the module was sent, one JSON object each.
    std::vector<json> asked(const QString &id) const
    {
        std::vector<json> requests;
        QFile file(m_folders.filePath(id) + QStringLiteral("/asked.jsonl"));
        // With no log file there are no requests to report, so the list is empty.
        if (!file.open(QIODevice::ReadOnly))
            return requests;
        // Splitting leaves an empty piece after the final newline, and json::parse would throw on
        // it.
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                requests.push_back(json::parse(line.toStdString()));
        return requests;
    }
    int requestsStarted(const QString &id) const
    {
        QFile file(m_folders.filePath(id) + QStringLiteral("/count.txt"));
        // A missing file and text that isn't a number both count as 0.
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }

    // Builds the record only; addKeywords() stores it. The uid joins phrase and market, so "steps"
    // in "us" becomes "steps@us", and the same pair made twice has the same uid.
    TrackedKeyword keyword(const QString &phrase, const QString &market, bool hidden = false)
    {
        TrackedKeyword keyword;
        keyword.uid = phrase + QLatin1Char('@') + market;
        keyword.appId = app.id;
        keyword.marketCode = market;
        keyword.phrase = phrase;
        keyword.muted = hidden;
        keyword.since = clock->now();
        return keyword;
    }
    void addKeywords(const std::vector<TrackedKeyword> &list)
    {
        // Kept in two places: the store, and the list table() builds its rows from. A keyword
        // written straight to the store would be absent from the table.
        awaitTask(keywords.addKeywordRows(list));
        m_keywords.insert(m_keywords.end(), list.begin(), list.end());
    }

    // The table rows of the formula phase: one per keyword, scanned on the day.
    QCoro::Task<KeywordTable> table(QString appId) const
    {
        KeywordTable made;
        made.app = app;
        for (const TrackedKeyword &keyword : m_keywords) {
            if (keyword.appId != appId)
                continue;
            // Copied field by field from the stored keyword; the search day is the one before
            // today.
            KeywordRow row;
            row.keyword.uid = keyword.uid;
            row.keyword.appId = keyword.appId;
            row.keyword.marketCode = keyword.marketCode;
            row.keyword.phrase = keyword.phrase;
            row.keyword.muted = keyword.muted;
            row.editSearch().day = QStringLiteral("2026-03-09");
            made.rows.push_back(row);
        }
        co_return made;
    }

    // Holds raw pointers to members and a lambda capturing this, so the services must not outlive
    // the world.
    NumbersTaskServices services()
    {
        NumbersTaskServices made;
        made.modules = &modules;
        made.keywords = &keywords;
        made.numbers = &numbers;
        made.keywordTable = [this](QString appId) { return table(std::move(appId)); };
        return made;
    }

    // What the run of a task went through, once it ended.
    struct Run
    {
        TaskRecord task;
        // Rate-limit waits in the order they were passed, in whole seconds.
        std::vector<std::chrono::seconds> waits;
    };
    // Runs the event loop until the task ends: each rate-limit wait is noted and
    // passed at once; `poll` may act on the task meanwhile (stop it, say) and
    // then answers true.
    Run drive(const QString &taskId, const std::function<bool(const TaskRecord &, const Run &)> &poll = {})
    {
        Run run;
        std::optional<TaskRecord> ended;
        const auto connection = QObject::connect(&queue, &TaskQueue::taskEnded, [&](const TaskRecord &task) {
            if (task.id == taskId)
                ended = task;
        });
        // There is no time limit here: only taskEnded for this id ends the loop.
        while (!ended) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
            const std::optional<TaskRecord> now = queue.findTaskById(taskId);
            // The task may have ended while events were processed, or not be found in the queue;
            // neither leaves a wait to pass.
            if (!now || ended)
                continue;
            if (poll && poll(*now, run))
                continue; // it acted on the task: the wait is not passed
            const std::optional<qint64> next = waits->nextMoment();
            // The module's pace of a microsecond between requests (stretched after limits).
            if (next && *next - waits->nowMicros() < 1000)
                waits->advance(std::chrono::microseconds(*next - waits->nowMicros()));
            // The app clock isn't moved here, so the remaining time is measured from where it
            // stands. A retryAfter of 12:00:30 at 12:00:00 gives 30,000 ms, or 30,000,000
            // microseconds.
            if (now->retryAfter && next && now->isActive()) {
                const qint64 shown = clock->now().msecsTo(*now->retryAfter) * 1000;
                // Only an exact match proves that the next moment is the wait shown on the task;
                // one due for another reason is left alone. The note drops fractions, so 1,500 ms
                // is recorded as 1 s, while the clock moves the full amount.
                if (*next - waits->nowMicros() == shown) {
                    run.waits.push_back(std::chrono::seconds(shown / 1'000'000));
                    waits->advance(std::chrono::microseconds(shown));
                }
            }
        }
        // The lambda captures locals by reference and must not fire after this function returns.
        QObject::disconnect(connection);
        run.task = *ended;
        return run;
    }

    // Queries the file directly, so a test can check stored rows without going through the stores.
    QStringList sql(const QString &statement) const
    {
        return sqliteShellLines(home.filePath(QStringLiteral("db.sqlite")), statement);
    }

    // Declaration order is construction order: the home folder gives the database its path, and
    // both stores take the database.
    ScopedHome home;
    LocalDatabase database{home.filePath(QStringLiteral("db.sqlite"))};
    KeywordsStore keywords{database};
    NumbersStore numbers{database};
    std::shared_ptr<ManualWaitClock> waits = std::make_shared<ManualWaitClock>(1'000'000);
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc()));
    // Programs are looked up along the PATH of the test process, which must offer the python3
    // named in the manifest.
    ModuleManager modules{[](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                          launch::searchFolders(qEnvironmentVariable("PATH"))};
    TaskQueue queue;
    TrackedApp app;

private:
    // Truncating keeps the tail of a longer earlier text out of a rewritten manifest.
    static void write(const QString &path, const std::string &text)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QByteArray::fromStdString(text));
    }

    // Deleted with the world, along with the module copies and their logs; the destructor body has
    // disposed the modules by then.
    QTemporaryDir m_folders;
    std::vector<TrackedKeyword> m_keywords;
    std::shared_ptr<WaitClock> m_previousWaits;
    std::shared_ptr<Clock> m_previousClock;
};

} // namespace quorvel::test
