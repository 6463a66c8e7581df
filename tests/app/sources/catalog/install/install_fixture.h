/*
 * Wires a ModuleInstaller to a real settings store, an AI gateway and a modules folder, so a test
 * can drive a whole preparation and then read back what reached the disk. useAi() starts the local
 * program and saves a connection to it, while services() hands the installer callbacks that look
 * up the settings and the time when they are called. prepare() spins until the installer's
 * coroutine has ended, and settingsOnDisk() loads a second store from the same file. A test that
 * needs an AI answer calls useAi() before prepare().
 */
#pragma once

// A fresh support folder with a settings store over its real file, the AI stand-in
// program as the smart role when a test asks for it, and the manual clock of the
// AI's time-out.

#include "app/ai/clients/ai_gateway.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/catalog/install/module_install.h"
#include "app/sources/runtime/module_manager.h"
#include "app/sources/settings/module_removal.h"
#include "catalog_zips.h"
#include "tests/app/ai/clients/standin_program.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

// What the stand-in's model answers the review.
enum class ReviewAnswer { none, normal, high, unreadable, silent };

// normal and high carry a whole review as JSON text. unreadable is valid JSON too, but its summary
// is empty and its finding names a file the module lacks. silent sets no text and a rule that
// holds the chat request, so the request arrives and stays open.
inline nlohmann::ordered_json reviewScenario(ReviewAnswer answer)
{
    nlohmann::ordered_json scenario{{"service", "openai"}, {"models", {"m-1"}}};
    switch (answer) {
    case ReviewAnswer::normal:
        scenario["text"] = R"({"risk": "normal", "summary": "Reads the store it declares.", "findings": []})";
        break;
    case ReviewAnswer::high:
        scenario["text"] =
            R"({"risk": "high", "summary": "Sends the key away.", "findings": [{"kind": "keys", "file": "quorvel-module.json", "text": "The key goes to another host."}]})";
        break;
    case ReviewAnswer::unreadable:
        scenario["text"] =
            R"({"risk": "normal", "summary": "", "findings": [{"kind": "network", "file": "no/such/file.py", "text": "?"}]})";
        break;
    case ReviewAnswer::silent:
        scenario["rules"] = nlohmann::ordered_json::array({{{"path", "/v1/chat/completions"}, {"hold", true}}});
        break;
    case ReviewAnswer::none:
        break;
    }
    return scenario;
}

class InstallFixture : public ::testing::Test
{
protected:
    // setWaitClock() returns the clock it replaces. TearDown() puts that one back, so later tests
    // in the same process do not wait on this manual clock.
    void SetUp() override { m_previousClock = setWaitClock(clock); }
    void TearDown() override { setWaitClock(m_previousClock); }

    // The stand-in as the smart role; none leaves the AI off.
    void useAi(ReviewAnswer answer)
    {
        // The earlier program goes first, so aiRequests() counts from zero for each new answer and
        // stays at zero when the AI is off.
        standIn.reset();
        AppSettings next = settings.current();
        if (answer == ReviewAnswer::none) {
            next.aiMode = EAiMode::manual;
            awaitTask(settings.saveSettings(next));
            return;
        }
        standIn = std::make_unique<StandInProgram>(reviewScenario(answer));
        // ASSERT_TRUE needs a function that returns void, and a failure leaves this helper only,
        // before the connection is saved.
        ASSERT_TRUE(standIn->isRunning());
        next.aiMode = EAiMode::ai;
        AiConnection connection;
        connection.id = QStringLiteral("standin");
        connection.service = EAiService::otherService;
        connection.name = QStringLiteral("Stand-in");
        connection.address = standIn->address(QStringLiteral("/v1"));
        next.aiConnections = {connection};
        // The first text must match the id of the connection above, and the second the model that
        // reviewScenario() lists.
        next.aiSmart = AiRoleChoice{QStringLiteral("standin"), QStringLiteral("m-1"), EAiEffort::auto_};
        awaitTask(settings.saveSettings(next));
    }

    std::size_t aiRequests() const { return standIn ? standIn->requests().size() : 0; }

    // Both callbacks capture the fixture and read its settings and gateway when called, so a later
    // useAi() still takes effect. They must not be called after the fixture is gone.
    ModuleReviewAi reviewAi()
    {
        return {[this] { return isAiReadyFor(settings.current(), AiPurpose::smart); },
                [this](AiJsonRequest request, std::shared_ptr<CancelToken> cancel) {
                    return askAiJson(gateway, std::move(request), std::move(cancel));
                }};
    }

    ModuleInstallServices services()
    {
        return {&settings, reviewAi(), modulesFolder, [this] { return now; }, kModuleArchiveSizeLimit};
    }

    // Finds the manifest under sources/modules only. A fixture kept elsewhere, such as
    // marker-module, needs an entry built by hand.
    static ModuleEntry entryOf(const QString &fixture, qint64 repoId = 4242)
    {
        ModuleEntry entry;
        entry.repo.id = repoId;
        entry.repo.owner = QStringLiteral("owner");
        entry.repo.name = fixture;
        entry.repo.fullName = QStringLiteral("owner/") + fixture;
        entry.repo.page = QUrl(QStringLiteral("https://github.com/owner/") + fixture);
        entry.kind = CatalogEntryKind::module;
        entry.manifest = readModuleFolder(fixturePath(QStringLiteral("sources/modules/") + fixture));
        return entry;
    }

    // Names under .invalid are reserved and never resolve. The tests pass the zip bytes to
    // prepare() themselves.
    static CatalogVersion versionOf(const QString &tag, const QString &commit)
    {
        return {tag, commit, QUrl(QStringLiteral("https://api.github.invalid/zipball/") + tag), {}, true};
    }

    // Runs the preparation to its end, doing `meanwhile` once the AI has the question.
    void prepare(ModuleInstaller &installer, const ModuleEntry &entry, const CatalogVersion &version,
                 const QByteArray &zip, const std::function<void()> &meanwhile = {})
    {
        QCoro::Task<void> running = installer.prepare(entry, version, zip);
        if (meanwhile) {
            // A settled phase ends the wait as well, since a preparation that fails or is refused
            // before the review sends no request to wait for.
            ASSERT_TRUE(spinUntil([&] { return aiRequests() > 0 || isSettled(installer.phase()); }));
            meanwhile();
        }
        ASSERT_TRUE(spinUntil([&] { return running.isReady(); }));
    }

    // confirm counts as settled because the preparation ends there and the next step is the
    // user's.
    static bool isSettled(InstallPhase phase)
    {
        return phase == InstallPhase::confirm || phase == InstallPhase::refused || phase == InstallPhase::failed ||
            phase == InstallPhase::cancelled || phase == InstallPhase::done;
    }

    // The folders of the module folder, by name.
    QStringList moduleFolders() const
    {
        return QDir(modulesFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The settings as a fresh store reads them from the file.
    AppSettings settingsOnDisk() const
    {
        // A new store over the same file shows only what was really written, not what `settings`
        // holds in memory. Its own notice service keeps anything the reading reports out of
        // `notices`.
        auto fresh = std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(
            PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
        NoticeService quiet;
        SettingsStore reread(fresh, &quiet);
        return reread.current();
    }

    // Stays ahead of the members below: they are initialised in the order declared, and
    // `preferences` loads its file from this folder before `settings` and `gateway` build on it.
    ScopedHome home;
    std::shared_ptr<PreferencesAccess> preferences =
        std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(
            PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
    NoticeService notices;
    SettingsStore settings{preferences, &notices};
    AiGateway gateway{[this] { return settings.current(); }, nullptr};
    std::unique_ptr<StandInProgram> standIn;
    std::shared_ptr<ManualWaitClock> clock = std::make_shared<ManualWaitClock>();
    QString modulesFolder = installedModulesFolder();
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(10, 30), Qt::UTC);

private:
    std::shared_ptr<WaitClock> m_previousClock;
};

} // namespace quorvel::test
