// What GCC 12 does with a braced temporary in a co_await's operand, and the named form the
// tree uses instead (tests/checks/coawait_temporaries.py keeps every co_await to it).
//
// A confirmation asked with its labels braced in the call, as the onboarding's AI step
// once did: the coroutine suspends on the event loop, and GCC 12 destroys the braced
// labels twice, freeing their strings twice.

#include <QCoreApplication>
#include <QtGlobal>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

namespace {

// A value that counts how many of it are alive: a second destruction drives it below zero.
struct Counted
{
    static inline int alive = 0;
    int id = 0;
    Counted(int id) : id(id) { ++alive; }
    Counted(const Counted &other) : id(other.id) { ++alive; }
    ~Counted() { --alive; }
};

struct CountedLabels
{
    Counted title;
    Counted cancel;
};

struct Labels
{
    QString title;
    QString cancelLabel;
};

// Suspends on the event loop before it reads the labels, as a dialog's answer does.
QCoro::Task<QString> askWith(const Labels &labels)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    co_return labels.cancelLabel;
}

QCoro::Task<int> askWithCounted(const CountedLabels &labels)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    co_return labels.cancel.id;
}

QCoro::Task<QString> askWithNamedLabels()
{
    const Labels labels{QStringLiteral("Go on without an AI?"), QString(QStringLiteral("Cancel")).repeated(2)};
    co_return co_await askWith(labels);
}

QCoro::Task<int> askWithNamedCounted()
{
    const CountedLabels labels{Counted(1), Counted(2)};
    co_return co_await askWithCounted(labels);
}

QCoro::Task<int> askWithBracedCounted()
{
    co_return co_await askWithCounted(CountedLabels{Counted(1), Counted(2)}); // coawait-check: allowed
}

[[maybe_unused]] QCoro::Task<QString> askWithBracedLabels()
{
    co_return co_await askWith(Labels{QStringLiteral("Go on without an AI?"), // coawait-check: allowed
                                      QString(QStringLiteral("Cancel")).repeated(2)});
}

constexpr bool compilerDestroysBracedTemporariesTwice()
{
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
    return true;
#else
    return false;
#endif
}

int argc = 1;
char name[] = "coawait_temporary_tests";
char *argv[] = {name, nullptr};

class CoawaitOperand : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    void SetUp() override { Counted::alive = 0; }
};

TEST_F(CoawaitOperand, ANamedValueLivesThroughTheSuspensionAndIsDestroyedOnce)
{
    EXPECT_EQ(QCoro::waitFor(askWithNamedLabels()), QStringLiteral("CancelCancel"));
    EXPECT_EQ(QCoro::waitFor(askWithNamedCounted()), 2);
    EXPECT_EQ(Counted::alive, 0);
}

// The fault the rule stands for: should a compiler no longer have it, this says so, and
// the rule can go with the compiler that needed it.
TEST_F(CoawaitOperand, ABracedTemporaryIsDestroyedTwiceByGcc12)
{
    EXPECT_EQ(QCoro::waitFor(askWithBracedCounted()), 2);
    EXPECT_EQ(Counted::alive, compilerDestroysBracedTemporariesTwice() ? -2 : 0);
}

#if defined(__SANITIZE_ADDRESS__)
// The same with labels that own their strings: the second destruction frees them again.
TEST_F(CoawaitOperand, ABracedTemporaryOwningStringsIsFreedTwiceUnderAddressSanitizer)
{
    if (!compilerDestroysBracedTemporariesTwice())
        GTEST_SKIP() << "this compiler destroys a co_await's temporaries once";
    // The dying child is the test program started again: its report goes to its standard
    // error, where the death test reads it, not to the reports folder of the tree's run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qputenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
    EXPECT_DEATH(QCoro::waitFor(askWithBracedLabels()), "double-free|not malloc\\(\\)-ed|heap-use-after-free");
}
#endif

} // namespace
