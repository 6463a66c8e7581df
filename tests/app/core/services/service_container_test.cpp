/*
 * Pins down how ServiceContainer registers, makes, hands out and disposes of services keyed by C++
 * type. Small local structs serve as distinct keys, and a shared counter or a list of names
 * records when factories and dispose steps run. The first tests add ready instances, the later
 * ones go through the register calls of the different kinds, and both then ask with find(),
 * resolve() or make(). Asynchronous registration and disposal are tasks, which awaitTask drives to
 * their end inside the plain test body.
 */
#include "app/core/services/service_container.h"
#include "tests/support/await_task.h"

#include <qcoro/qcorotimer.h>

#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quorvel;
using quorvel::test::awaitTask;

namespace {

struct First
{
    int value = 1;
};
struct Second
{
    int value = 2;
};
struct Third
{};

} // namespace

TEST(ServiceContainer, FindsWhatWasRegisteredByType)
{
    ServiceContainer container;
    auto first = std::make_shared<First>();
    container.add(first);
    container.add(std::make_shared<Second>());
    EXPECT_EQ(container.find<First>(), first.get());
    EXPECT_EQ(&container.resolve<First>(), first.get());
    EXPECT_EQ(container.resolve<Second>().value, 2);
    // A type that was not registered gives null from find() but an error from resolve(), so a
    // service that may be absent has to be asked for with find().
    EXPECT_EQ(container.find<Third>(), nullptr);
    EXPECT_THROW(container.resolve<Third>(), ServiceContainerError);
    EXPECT_EQ(container.size(), 2u);
}

TEST(ServiceContainer, RefusesASecondRegistrationAndAnEmptyOne)
{
    ServiceContainer container;
    container.add(std::make_shared<First>());
    EXPECT_THROW(container.add(std::make_shared<First>()), ServiceContainerError);
    // Second is not registered yet, so this refusal is about the null pointer and not about a
    // duplicate. Neither refused call changes the size.
    EXPECT_THROW(container.add(std::shared_ptr<Second>()), ServiceContainerError);
    EXPECT_EQ(container.size(), 1u);
}

TEST(ServiceContainer, DisposesNewestFirstAndRunsEveryStepDespiteAFailure)
{
    ServiceContainer container;
    std::vector<std::string> order;
    // Weak, so the test does not keep the instance alive itself. The inner block ends the only
    // strong reference held outside the container.
    std::weak_ptr<First> firstAlive;
    {
        auto first = std::make_shared<First>();
        firstAlive = first;
        container.add<First>(first, [&](First &) -> QCoro::Task<void> {
            order.push_back("first");
            co_return;
        });
    }
    container.add<Second>(std::make_shared<Second>(), [&](Second &) -> QCoro::Task<void> {
        order.push_back("second");
        throw std::runtime_error("The database does not close");
        // Not reached, but it makes the lambda a coroutine. Without it the lambda would be a plain
        // function that throws when called instead of failing through its task.
        co_return;
    });
    container.add(std::make_shared<Third>()); // no dispose step
    container.add<int>(std::make_shared<int>(4), [&](int &) -> QCoro::Task<void> {
        order.push_back("fourth");
        co_return;
    });

    try {
        awaitTask(container.disposeAll());
        FAIL() << "the failure of a dispose step reaches the caller";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "The database does not close");
    }
    // The registrations were First, Second, Third and int. Third has no step, so going backwards
    // gives three names, and "first" is among them although "second" threw before it.
    EXPECT_EQ(order, (std::vector<std::string>{"fourth", "second", "first"}));
    EXPECT_TRUE(container.isDisposed());
    EXPECT_EQ(container.find<First>(), nullptr);
    EXPECT_TRUE(firstAlive.expired()) << "the container lets go of its instances";
    EXPECT_THROW(container.add(std::make_shared<First>()), ServiceContainerError);

    awaitTask(container.disposeAll());
    EXPECT_EQ(order.size(), 3u) << "a second disposal runs nothing";
}

namespace {

// Carries the number of the factory call that made it; in the test below the first one made gets
// 1.
struct Probe
{
    explicit Probe(int made) : serial(made) {}
    int serial;
};

struct Workspace
{
    QString app;
};

// Keeps only the address of its parameter, so it must not outlive the Workspace. The address also
// lets the test tell which parameter a controller was made from.
struct PageController
{
    Workspace *workspace;
};

} // namespace

TEST(ServiceContainer, EachKindMakesItsInstanceWhenItShould)
{
    // The numbers count factory calls. A plain factory goes from 0 to 2 over two make() calls, a
    // lazy singleton from 0 to 1, and the two eager kinds stand at 1 before anything is asked for.
    struct Case
    {
        ServiceKind kind;
        int madeAtRegistration;
        bool sameInstanceTwice;
        int madeAfterTwoResolutions;
    };
    const std::vector<Case> cases{
        {ServiceKind::factory, 0, false, 2},
        {ServiceKind::singleton, 1, true, 1},
        {ServiceKind::lazySingleton, 0, true, 1},
        {ServiceKind::asyncSingleton, 1, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        ServiceContainer container;
        // The counter is reached through a shared pointer that the lambdas copy, so however often
        // a factory is copied or moved, its calls are counted in one place.
        auto made = std::make_shared<int>(0);
        ServiceContainer::Factory<Probe> factory = [made](ServiceContainer &) {
            return std::make_shared<Probe>(++*made);
        };
        switch (c.kind) {
        case ServiceKind::factory:
            container.registerFactory<Probe>(factory);
            break;
        case ServiceKind::singleton:
            container.registerSingleton<Probe>(factory);
            break;
        case ServiceKind::lazySingleton:
            container.registerLazySingleton<Probe>(factory);
            break;
        case ServiceKind::asyncSingleton: {
            ServiceContainer::AsyncFactory<Probe> later =
                [made](ServiceContainer &) -> QCoro::Task<std::shared_ptr<Probe>> {
                // A real wait, so the registration has to resume after a suspension instead of
                // finishing within the call.
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                co_return std::make_shared<Probe>(++*made);
            };
            awaitTask(container.registerAsyncSingleton<Probe>(std::move(later)));
            break;
        }
        // Not among the cases, since such a factory needs an argument; the next test has it. The
        // label keeps the switch complete.
        case ServiceKind::parameterFactory:
            break;
        }
        EXPECT_EQ(container.kindOf<Probe>(), c.kind);
        EXPECT_EQ(*made, c.madeAtRegistration);
        const std::shared_ptr<Probe> first = container.make<Probe>();
        const std::shared_ptr<Probe> second = container.make<Probe>();
        EXPECT_EQ(first == second, c.sameInstanceTwice);
        EXPECT_EQ(*made, c.madeAfterTwoResolutions);
        // resolve() returns a reference and passes on no ownership. That works where the container
        // keeps the instance, and throws for a plain factory, whose instance belongs to the
        // caller.
        if (c.sameInstanceTwice)
            EXPECT_EQ(&container.resolve<Probe>(), first.get());
        else
            EXPECT_THROW(container.resolve<Probe>(), ServiceContainerError) << "a factory is asked with make()";
    }
}

TEST(ServiceContainer, FactoriesWithAParameterAreBoundToTheirOwnParameter)
{
    ServiceContainer container;
    container.registerParameterFactory<PageController, Workspace>([](ServiceContainer &, Workspace &workspace) {
        return std::make_shared<PageController>(PageController{&workspace});
    });
    EXPECT_EQ(container.kindOf<PageController>(ServiceContainer::parameterInstanceName), ServiceKind::parameterFactory);
    EXPECT_FALSE(container.kindOf<PageController>()) << "only under its instance name";
    Workspace a{QStringLiteral("a")};
    Workspace b{QStringLiteral("b")};
    const auto forA = container.makeWith<PageController>(a);
    const auto forB = container.makeWith<PageController>(b);
    EXPECT_NE(forA, forB);
    EXPECT_EQ(forA->workspace, &a);
    EXPECT_EQ(forB->workspace, &b);
    // The parameter's type is checked at run time: an int in place of a Workspace compiles and
    // then throws.
    int wrong = 0;
    EXPECT_THROW(container.makeWith<PageController>(wrong), ServiceContainerError);
}

TEST(ServiceContainer, AFailingFactoryRegistersNothingOrFailsTheResolver)
{
    ServiceContainer container;
    ServiceContainer::Factory<Probe> failing = [](ServiceContainer &) -> std::shared_ptr<Probe> {
        throw std::runtime_error("cannot make it");
    };
    // An eager singleton runs its factory during registration, so the factory's own exception
    // comes out unchanged and the type stays free. That is why Probe can be registered again as a
    // lazy singleton further down.
    EXPECT_THROW(container.registerSingleton<Probe>(failing), std::runtime_error);
    EXPECT_FALSE(container.kindOf<Probe>());

    ServiceContainer::AsyncFactory<First> failingLater = [](ServiceContainer &) -> QCoro::Task<std::shared_ptr<First>> {
        throw std::runtime_error("cannot load");
        co_return std::shared_ptr<First>();
    };
    EXPECT_THROW(awaitTask(container.registerAsyncSingleton<First>(failingLater)), std::runtime_error);
    EXPECT_FALSE(container.kindOf<First>());

    // The same factory raises nothing here, because its first run waits for the first request.
    // Even find(), which gives null for an unknown type, then passes the exception on.
    container.registerLazySingleton<Probe>(failing);
    EXPECT_THROW(container.find<Probe>(), std::runtime_error) << "a lazy one fails its resolver";
    EXPECT_FALSE(container.isCreated<Probe>());

    // Asks for the service while it is being made. The container has to notice the circle, or the
    // factory would call itself until the stack ran out.
    container.registerLazySingleton<Second>([](ServiceContainer &c) {
        c.resolve<Second>();
        return std::make_shared<Second>();
    });
    EXPECT_THROW(container.resolve<Second>(), ServiceContainerError) << "a service that takes itself";
}

TEST(ServiceContainer, DisposesMadeInstancesNewestRegistrationFirstOnce)
{
    struct Row
    {
        const char *name;
        ServiceKind kind;
        bool resolved; // asked for before the disposal
        bool failing; // its dispose step fails
    };
    struct Case
    {
        std::vector<Row> rows;
        std::vector<std::string> disposed;
        bool fails;
    };
    // In the second case the lazy service was not asked for, so there is no instance and no
    // dispose step to run. In the third, c, b and a are disposed in that order and both b and a
    // throw; the error passed on is b's because it came first.
    const std::vector<Case> cases{
        {{{"a", ServiceKind::singleton, false, false},
          {"b", ServiceKind::lazySingleton, true, false},
          {"c", ServiceKind::singleton, false, false}},
         {"c", "b", "a"},
         false},
        {{{"a", ServiceKind::singleton, false, false},
          {"lazy never used", ServiceKind::lazySingleton, false, false},
          {"c", ServiceKind::asyncSingleton, false, false}},
         {"c", "a"},
         false},
        {{{"a", ServiceKind::singleton, false, true},
          {"b", ServiceKind::singleton, false, true},
          {"c", ServiceKind::lazySingleton, true, false}},
         {"c", "b", "a"},
         true},
    };
    for (const Case &c : cases) {
        ServiceContainer container;
        auto disposed = std::make_shared<std::vector<std::string>>();
        // One distinct type per row: the container is keyed by type.
        auto registerRow = [&](auto tag, const Row &row) {
            using T = decltype(tag);
            // The list pointer and the row are copied into the step, since it runs only after
            // registerRow has returned.
            ServiceContainer::Disposer<T> dispose = [disposed, row](T &) -> QCoro::Task<void> {
                disposed->push_back(row.name);
                if (row.failing)
                    throw std::runtime_error(std::string(row.name) + " failed");
                co_return;
            };
            ServiceContainer::Factory<T> factory = [](ServiceContainer &) { return std::make_shared<T>(); };
            if (row.kind == ServiceKind::singleton)
                container.registerSingleton<T>(factory, dispose);
            else if (row.kind == ServiceKind::lazySingleton)
                container.registerLazySingleton<T>(factory, dispose);
            else {
                ServiceContainer::AsyncFactory<T> later = [](ServiceContainer &) -> QCoro::Task<std::shared_ptr<T>> {
                    co_return std::make_shared<T>();
                };
                awaitTask(container.registerAsyncSingleton<T>(later, dispose));
            }
            if (row.resolved)
                container.resolve<T>();
        };
        registerRow(First{}, c.rows[0]);
        registerRow(Second{}, c.rows[1]);
        registerRow(Third{}, c.rows[2]);
        bool failed = false;
        try {
            awaitTask(container.disposeAll());
        } catch (const std::runtime_error &error) {
            failed = true;
            EXPECT_STREQ(error.what(), "b failed") << "the first failure is the one passed on";
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(*disposed, c.disposed);
        // The second call neither runs a step nor throws again, also in the case where the first
        // disposal failed.
        awaitTask(container.disposeAll());
        EXPECT_EQ(*disposed, c.disposed) << "once";
        // Disposal closes the container for good: even a type that was not registered before is
        // refused.
        EXPECT_THROW(container.registerFactory<Probe>([](ServiceContainer &) { return std::make_shared<Probe>(0); }),
                     ServiceContainerError);
    }
}
