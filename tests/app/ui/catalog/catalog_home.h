#pragma once

// A fresh home with the app's real services, the module catalog's among them, reading a
// fake GitHub on 127.0.0.1 and reviewing with an AI played on 127.0.0.1.

#include "app/core/services/service_container.h"
#include "app/core/settings/app_settings.h"

#include "tests/app/ai/clients/ai_standin.h"
#include "tests/app/sources/catalog/fake_github.h"
#include "tests/support/test_support.h"

#include <functional>
#include <memory>

namespace quorvel::test {

// What the AI answers a review.
enum class ReviewAnswer { normal, high, unreadable, none, held };

class CatalogHome
{
public:
    using SettingsEdit = std::function<void(AppSettings &)>;
    // With `withAi`, the smart role is the played AI; else the app runs without AI.
    explicit CatalogHome(bool withAi, SettingsEdit edit = {});
    ~CatalogHome();

    bool isReady() const { return m_github.isRunning() && m_container; }
    ServiceContainer &container() { return *m_container; }
    std::shared_ptr<ServiceContainer> sharedContainer() const { return m_container; }
    FakeGithub &github() { return m_github; }
    AiStandIn &ai() { return m_ai; }
    void setReviewAnswer(ReviewAnswer answer);
    int reviewsAsked() const { return int(m_ai.requests().size()); }
    int reviewsLeft() const { return m_ai.closedByClient(); }
    QString path() const { return m_home.path(); }
    QString modulesFolder() const;
    // jq's answer to the filter over settings.json, trimmed; the error text when it fails.
    QString jq(const QString &filter) const;

private:
    ScopedHome m_home;
    FakeGithub m_github;
    AiStandIn m_ai;
    std::shared_ptr<ServiceContainer> m_container;
};

// Every file below the folder with its bytes' size, sorted: "lib/store.ht 120".
QStringList fileTree(const QString &folder);

} // namespace quorvel::test
