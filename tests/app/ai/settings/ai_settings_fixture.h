#pragma once

// The settings of a fresh support folder, the real keyring of the test session, the
// gateway over both, and an OpenAI-style service played on loopback.

#include "tests/app/ai/clients/ai_standin.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "tests/support/test_support.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

inline AiConnection aiConnection(const QString &id, EAiService service, const QString &address = {})
{
    AiConnection connection;
    connection.id = id;
    connection.service = service;
    connection.name = QStringLiteral("Conn ") + id;
    connection.address = address;
    connection.context = 16384;
    return connection;
}

// "Works" for a listing, {"ok": true} for a question; a list of two models.
inline AiStandIn::Reply openAiStyleAnswer(const AiStandIn::Request &request, const char *reply = "{\"ok\":true}")
{
    if (request.path.endsWith("/models"))
        return AiStandIn::json(nlohmann::ordered_json{{"data", {{{"id", "gpt-a"}}, {{"id", "gpt-b"}}}}});
    return AiStandIn::json(
        nlohmann::ordered_json{{"choices", nlohmann::ordered_json::array({{{"message", {{"content", reply}}}}})}});
}

class AiSettingsFixture : public ::testing::Test
{
protected:
    AiSettingsFixture()
    {
        previousClock = setAppClock(clock);
        QObject::connect(&notices, &NoticeService::noticeRequested,
                         [this](const Notice &notice) { shownNotices << notice.text; });
        service.setScenario([](const AiStandIn::Request &request) { return openAiStyleAnswer(request); });
    }
    ~AiSettingsFixture() override { setAppClock(previousClock); }

    // A connection id of its own per test, so entries never meet in the shared keyring.
    static QString freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    ScopedHome home;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    std::shared_ptr<Clock> previousClock;
    std::shared_ptr<PreferencesAccess> preferences =
        std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(
            PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
    NoticeService notices;
    QStringList shownNotices;
    SettingsStore settings{preferences, &notices};
    CredentialStore credentials;
    AiGateway gateway{[this] { return settings.current(); }, &credentials};
    AiStandIn service;
};

} // namespace quorvel::test
