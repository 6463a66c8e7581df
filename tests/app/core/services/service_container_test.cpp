#include "app/core/services/service_container.h"
#include "tests/support/await_task.h"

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
{
};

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
    EXPECT_EQ(container.find<Third>(), nullptr);
    EXPECT_THROW(container.resolve<Third>(), ServiceContainerError);
    EXPECT_EQ(container.size(), 2u);
}

TEST(ServiceContainer, RefusesASecondRegistrationAndAnEmptyOne)
{
    ServiceContainer container;
    container.add(std::make_shared<First>());
    EXPECT_THROW(container.add(std::make_shared<First>()), ServiceContainerError);
    EXPECT_THROW(container.add(std::shared_ptr<Second>()), ServiceContainerError);
    EXPECT_EQ(container.size(), 1u);
}

TEST(ServiceContainer, DisposesNewestFirstAndRunsEveryStepDespiteAFailure)
{
    ServiceContainer container;
    std::vector<std::string> order;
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
    EXPECT_EQ(order, (std::vector<std::string> {"fourth", "second", "first"}));
    EXPECT_TRUE(container.isDisposed());
    EXPECT_EQ(container.find<First>(), nullptr);
    EXPECT_TRUE(firstAlive.expired()) << "the container lets go of its instances";
    EXPECT_THROW(container.add(std::make_shared<First>()), ServiceContainerError);

    awaitTask(container.disposeAll());
    EXPECT_EQ(order.size(), 3u) << "a second disposal runs nothing";
}
