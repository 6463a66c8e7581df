/*
 * Checks that a registry releases what a controller has handed to it: signal connections, its own
 * reactive values, watchers on values of others and disposable objects. One test fills a registry
 * with one of each kind, fires all sources before and after disposal and compares the call counts.
 * The other hands over objects of types that cannot be released and checks the refusal and its
 * message.
 */
#include "app/core/controllers/disposables_registry.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

class CountingDisposable : public Disposable
{
public:
    void dispose() override { ++disposals; }
    int disposals = 0;
};

// Q_OBJECT in a source file needs the generated moc file included at the end of that same file, or
// the signal has no definition to link against.
class Sender : public QObject
{
    Q_OBJECT
signals:
    void ping();
};

} // namespace

TEST(DisposablesRegistry, ReleasesEachKindOnceAndLeavesOtherOwnersAlone)
{
    Sender stream;
    ReactiveValue<int> own{0};
    ReactiveValue<int> others{0}; // another controller's value
    auto disposable = std::make_shared<CountingDisposable>();
    int streamCalls = 0, ownCalls = 0, watchCalls = 0, otherListenerCalls = 0;

    DisposablesRegistry registry;
    registry.add(QObject::connect(&stream, &Sender::ping, [&] { ++streamCalls; }));
    registry.registerReactiveFields({&own});
    // This connection is not handed to the registry. It still falls silent after disposal, because
    // the registered value itself is released and with it its listeners.
    QObject::connect(&own, &SharedValueBase::changed, [&] { ++ownCalls; });
    registry.add(watchSharedValue(others, [&](int) { ++watchCalls; }));
    QObject::connect(&others, &SharedValueBase::changed, [&] { ++otherListenerCalls; });
    registry.add(disposable);
    EXPECT_EQ(registry.subscriptionCount(), 1u);
    EXPECT_EQ(registry.reactiveValueCount(), 1u);
    EXPECT_EQ(registry.watcherCount(), 1u);
    EXPECT_EQ(registry.disposableCount(), 1u);

    emit stream.ping();
    own.set(1);
    others.set(1);
    EXPECT_EQ((std::vector<int>{streamCalls, ownCalls, watchCalls, otherListenerCalls}),
              (std::vector<int>{1, 1, 1, 1}));

    registry.dispose();
    registry.dispose();
    EXPECT_TRUE(registry.isDisposed());
    EXPECT_EQ(disposable->disposals, 1) << "disposing twice releases once";
    emit stream.ping();
    own.set(2);
    others.set(2);
    // Of the second round only the unregistered listener on the other owner's value is called,
    // taking its count from 1 to 2. The watcher on that same value stays at 1, so releasing it
    // must not touch the value.
    EXPECT_EQ((std::vector<int>{streamCalls, ownCalls, watchCalls, otherListenerCalls}), (std::vector<int>{1, 1, 1, 2}))
        << "the other owner's value keeps its other listeners";
    EXPECT_EQ(registry.subscriptionCount() + registry.reactiveValueCount() + registry.watcherCount() +
                  registry.disposableCount(),
              0u);
}

TEST(DisposablesRegistry, RefusesPlainObjectsWithTheirTypeAndText)
{
    struct Case
    {
        std::function<void(DisposablesRegistry &)> add;
        std::string type;
        std::string text;
    };
    const std::vector<Case> cases{
        {[](DisposablesRegistry &r) { r.add(QStringLiteral("a name")); }, "QString", "a name"},
        {[](DisposablesRegistry &r) { r.add(42); }, "int", "42"},
    };
    for (const Case &c : cases) {
        DisposablesRegistry registry;
        try {
            c.add(registry);
            // Reached when add returns normally. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << c.type << " was taken";
        } catch (const std::invalid_argument &error) {
            EXPECT_EQ(std::string(error.what()),
                      "Object with type " + c.type + " with value " + c.text +
                          " is not supported for automatic register in RxSubsMixin. Please use DisposableAdapter() "
                          "or close/dispose it manually in dispose method.");
        }
        // A refused object must not be partly registered, so all counts have to stay at zero after
        // the exception.
        EXPECT_EQ(registry.subscriptionCount() + registry.reactiveValueCount() + registry.watcherCount() +
                      registry.disposableCount(),
                  0u);
    }
}

#include "disposables_registry_test.moc"
