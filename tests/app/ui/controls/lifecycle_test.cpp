// The common dispose step: the flag first, the controller's own things next in order, the
// registry last and once, and a late answer that publishes nothing.
#include "app/ui/core/controller_lifecycle.h"
#include "tests/support/test_support.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

class RecordingDisposable : public Disposable
{
public:
    explicit RecordingDisposable(QStringList &log) : m_log(log) {}
    void dispose() override { m_log.append(QStringLiteral("registry item")); }

private:
    QStringList &m_log;
};

// A small controller with a timer, a listener on a value it does not own, a running
// check and its own shared value.
struct CheckController
{
    explicit CheckController(ReactiveValue<int> &foreign, QStringList &log) : lifecycle(registry)
    {
        registry.add(std::shared_ptr<Disposable>(std::make_shared<RecordingDisposable>(log)));
        registry.add(&result);
        timer.start(1000);
        lifecycle.ownTimer(&timer);
        lifecycle.ownListener(watchSharedValue(foreign, [this](int value) { seen.append(value); }));
        lifecycle.ownStop([this, &log] {
            log.append(lifecycle.isDisposed() ? QStringLiteral("stop after flag") : QStringLiteral("stop before flag"));
        });
    }
    // A check that answers later; its answer goes through the lifecycle.
    void answerLater(int value)
    {
        QTimer::singleShot(20, [this, value] { lifecycle.publish(result, value); });
    }

    DisposablesRegistry registry;
    ControllerLifecycle lifecycle;
    ReactiveValue<int> result{0};
    QTimer timer;
    QList<int> seen;
};

} // namespace

TEST(ControllerLifecycle, FlagFirstOwnThingsNextRegistryLastAndOnce)
{
    QStringList log;
    ReactiveValue<int> foreign(1);
    CheckController controller(foreign, log);
    foreign.set(2);
    ASSERT_EQ(controller.seen, QList<int>{2});

    controller.lifecycle.dispose();
    EXPECT_EQ(log, (QStringList{"stop after flag", "registry item"}));
    EXPECT_FALSE(controller.timer.isActive());
    foreign.set(3);
    EXPECT_EQ(controller.seen, QList<int>{2}) << "its listener on the value it does not own is gone";
    EXPECT_TRUE(controller.registry.isDisposed());

    controller.lifecycle.dispose();
    EXPECT_EQ(log.size(), 2) << "a second dispose does nothing";
}

TEST(ControllerLifecycle, ALateAnswerPublishesNothing)
{
    QStringList log;
    ReactiveValue<int> foreign(1);
    CheckController controller(foreign, log);
    int notified = 0;
    QObject::connect(&controller.result, &SharedValueBase::changed, [&] { ++notified; });
    controller.answerLater(7);
    controller.lifecycle.dispose();
    QTest::qWait(60);
    EXPECT_EQ(controller.result.value(), 0);
    EXPECT_EQ(notified, 0);

    // Before disposal the same answer is published.
    QStringList otherLog;
    CheckController live(foreign, otherLog);
    live.answerLater(7);
    ASSERT_TRUE(spinUntil([&] { return live.result.value() == 7; }));
}
