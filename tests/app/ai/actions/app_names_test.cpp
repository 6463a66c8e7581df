// The app argument over the lower-case names the apps repository keeps: a rename, an
// add or a removal through the repository is seen by the very next call.
#include "app/ai/actions/action_registry.h"
#include "app/core/db/apps_repository.h"
#include "app/core/services/service_registration.h"
#include "app/core/util/operation_error.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The store id is "9" followed by the order, so order 0 gives "90" and order 1 gives "91": apps
// need different orders to get different store ids. The id is read as Latin-1 and the name as
// UTF-8, because names here hold Cyrillic letters.
TrackedApp storedApp(const char *id, const char *name, qint64 order)
{
    TrackedApp app;
    app.id = QString::fromLatin1(id);
    app.storeId = QStringLiteral("9%1").arg(order);
    app.name = QString::fromUtf8(name);
    app.markets = {QStringLiteral("us")};
    app.order = order;
    app.since = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    return app;
}

// The id the argument names, or the failure's kind.
std::string resolved(const ActionRegistry &registry, const char *text, AppArgRules rules = {})
{
    // The task is awaited inside the try, so a failure raised while it runs is caught too. The
    // angle brackets keep a failure kind from being taken for an app id.
    try {
        const ToolArgs args{{"app", text}};
        return awaitTask(registry.toolAppArg(args, rules)).id.toStdString();
    } catch (const OperationError &error) {
        return "<" + enumName(error.kind()).toStdString() + ">";
    }
}

} // namespace

TEST(AppNames, TheAppArgumentFollowsTheRepository)
{
    ScopedHome home;
    auto services = awaitTask(registerServices(ServiceSeeds{}));
    AppsRepository &apps = services->resolve<AppsRepository>();
    awaitTask(apps.addApp(storedApp("a1", "Budget Planner", 0)));
    awaitTask(apps.addApp(storedApp("a2", "Ёлка Notes", 1)));
    // One registry serves all the steps below; names copied when it was built would be out of date
    // after the rename.
    const ActionRegistry registry(services);

    struct Case
    {
        const char *text;
        std::string expected;
    };
    const auto check = [&](const char *step, const std::vector<Case> &cases) {
        for (const auto &c : cases)
            EXPECT_EQ(resolved(registry, c.text), c.expected) << step << ": " << c.text;
    };
    // "e" occurs in both "Budget Planner" and "Ёлка Notes", hence ambiguous.
    check("as added",
          {{"budget planner", "a1"},
           {"PLANNER", "a1"},
           {"ёлка", "a2"},
           {"ЁЛКА NOTES", "a2"},
           {"Ledger", "<notFound>"},
           {"e", "<ambiguous>"}});

    TrackedApp renamed = storedApp("a1", "Ledger", 0);
    awaitTask(apps.updateApp(renamed));
    check("renamed", {{"ledger", "a1"}, {"Budget", "<notFound>"}, {"e", "<ambiguous>"}});

    // The word "budget" left with the old name of a1, so it now points to a3 alone.
    awaitTask(apps.addApp(storedApp("a3", "Budget Again", 2)));
    check("one more", {{"budget", "a3"}, {"ledger", "a1"}});

    awaitTask(apps.deleteApp(storedApp("a3", "Budget Again", 2)));
    check("removed", {{"budget", "<notFound>"}, {"Ёлка", "a2"}});
    // "Ledg" is only a part of "Ledger", so the whole-name rule turns it down.
    EXPECT_EQ(resolved(registry, "Ledg", AppArgRules{.wholeNameOnly = true}), "<notFound>");
    awaitTask(services->disposeAll());
}
