/*
 * Drives the quit decision from the question about running tasks, through the shutdown of the
 * services, to the runner being told to quit. The fixture installs a shell, a container of fakes
 * and the real confirm dialog as process-wide state, and TearDown() clears them in reverse. Tests
 * that expect a question start the coroutine first, answer the message box while it is suspended,
 * and only then await the result. The fakes are shared with the container, so their stop counts
 * can still be read after it is disposed.
 */
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/quit_flow.h"
#include "app/ui/shared/confirm_dialog.h"
#include "app/core/services/service_container.h"
#include "platform/engine/async_method_call.h"
#include "tests/support/await_task.h"
#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/app/core/lifecycle/port_doubles.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::engine;
using namespace quorvel::test;

namespace {

// Spins the loop until a visible message box with the expected object name is among the top-level
// widgets; the name keeps other boxes out. It gives null if the wait ends without one, which
// answerConfirm() reports as a failure.
QMessageBox *openConfirm()
{
    QMessageBox *found = nullptr;
    spinUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && box->objectName() == QLatin1String("quorvelConfirm"))
                found = box;
        }
        return found != nullptr;
    });
    return found;
}

// Answers the open confirm dialog by `how` ("confirm", "cancel", "escape").
void answerConfirm(const QString &how, QString *seenText = nullptr, QWidget **seenOwner = nullptr)
{
    QMessageBox *box = openConfirm();
    // A fatal assertion needs a void function, so the text and the owner go out through pointers.
    ASSERT_NE(box, nullptr);
    // Read before the answer is given, since the box may be gone afterwards.
    if (seenText)
        *seenText = box->text() + QLatin1Char('|') + box->informativeText();
    if (seenOwner)
        *seenOwner = box->parentWidget();
    // Escape goes in as a key press. The other answers name the button to click: "cancel" finds
    // the child "cancelButton".
    if (how == QLatin1String("escape"))
        QTest::keyClick(box, Qt::Key_Escape);
    else
        box->findChild<QPushButton *>(how + QStringLiteral("Button"))->click();
}

class QuitFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = startHost(engine);
        ASSERT_NE(host, nullptr);
        shell = std::make_unique<DesktopShell>(host->messenger());
        setDesktopShell(shell.get());
        container = std::make_shared<ServiceContainer>();
        container->add<TaskListSource>(taskList);
        container->add<ActionServerHandle>(actionServer);
        // A placeholder service whose only use is its disposer. Each run adds an entry to
        // `disposed`, so a list with exactly one entry shows that it ran once.
        container->add<int>(std::make_shared<int>(0), [this](int &) -> QCoro::Task<void> {
            disposed.push_back("last registered");
            co_return;
        });
        currentServices().set(container);
        setQuitQuestion(&confirmWithDialog);
    }
    void TearDown() override
    {
        // The shell is installed as a plain pointer, so it has to be taken out before the fixture
        // destroys it, or the next user of the global state would find a dangling one.
        setQuitQuestion({});
        currentServices().set(nullptr);
        setDesktopShell(nullptr);
    }

    Engine engine{EngineProject{}};
    FakeRunner runner{engine};
    EngineHost *host = nullptr;
    std::unique_ptr<DesktopShell> shell;
    std::shared_ptr<ServiceContainer> container;
    // Kept here too, so the tests can look at them after the container let go.
    std::shared_ptr<FakeTaskList> taskList = std::make_shared<FakeTaskList>();
    std::shared_ptr<FakeActionServer> actionServer = std::make_shared<FakeActionServer>();
    // Initialised from the shared pointers declared above, so these two must stay below them.
    FakeTaskList *tasks = taskList.get();
    FakeActionServer *server = actionServer.get();
    std::vector<std::string> disposed;
};

} // namespace

TEST_F(QuitFlowTest, AQuitWithNothingRunningAsksNothingAndShutsDownInOrder)
{
    // Finished and failed tasks do not count as running. Nothing in this test answers a dialog, so
    // a question would leave the quit waiting.
    tasks->setStates({ETaskState::done, ETaskState::failed});
    server->setCount(1);
    EXPECT_TRUE(awaitTask(confirmAndQuit(false)));
    EXPECT_EQ(server->stopCalls, 1);
    // The fake's stop() sets the count, here from 1 to 0.
    EXPECT_EQ(server->count, 0);
    EXPECT_EQ(tasks->stopCalls, 1);
    EXPECT_EQ(disposed, std::vector<std::string>{"last registered"});
    EXPECT_TRUE(container->isDisposed());
}

TEST_F(QuitFlowTest, RunningTasksAreListedAndADeclineStopsNothing)
{
    tasks->setStates({ETaskState::running, ETaskState::queued, ETaskState::done});
    for (const QString &how : {QStringLiteral("cancel"), QStringLiteral("escape")}) {
        QString text;
        // The order matters: the coroutine has to be started before there is a box to answer, and
        // awaiting it before the answer would wait for a click that never comes.
        auto asking = confirmAndQuit(false);
        answerConfirm(how, &text);
        EXPECT_FALSE(awaitTask(std::move(asking))) << how.toStdString();
        // The part before the bar is the box's text, the rest its informative text. The third task
        // is done and so not listed; the numbers 1 and 2 come from setStates().
        EXPECT_EQ(text,
                  QStringLiteral("Quit Quorvel?|Tasks are running. They will stop; what they found stays:\n"
                                 "\u2022 App 1 \u00B7 Scan \u2014 1 of 40 phrases\n"
                                 "\u2022 App 2 \u00B7 Scan \u2014 2 of 40 phrases"));
    }
    EXPECT_EQ(tasks->stopCalls, 0);
    EXPECT_EQ(server->stopCalls, 0) << "the action server keeps serving";
    EXPECT_FALSE(container->isDisposed());
    EXPECT_FALSE(isQuitInProgress());

    // The same quit once more, to show that the two declines left nothing behind that blocks a
    // later one.
    auto asking = confirmAndQuit(false);
    answerConfirm(QStringLiteral("confirm"));
    EXPECT_TRUE(awaitTask(std::move(asking)));
    EXPECT_EQ(tasks->stopCalls, 1);
    EXPECT_TRUE(container->isDisposed());
}

TEST_F(QuitFlowTest, AForcedQuitNeverAsks)
{
    tasks->setStates({ETaskState::running});
    EXPECT_TRUE(awaitTask(confirmAndQuit(true)));
    EXPECT_EQ(tasks->stopCalls, 1);
    EXPECT_TRUE(container->isDisposed());
}

TEST_F(QuitFlowTest, AtMostFiveTaskLinesAndALineForTheRest)
{
    struct Case
    {
        int tasks;
        int taskLines;
        QString moreLine; // empty: none
    };
    // 5 and 6 are the two sides of the limit: five tasks fill the list with no extra line, and the
    // sixth is only counted.
    const std::vector<Case> cases{
        {1, 1, QString()},
        {5, 5, QString()},
        {6, 5, QStringLiteral("and 1 more")},
        {12, 5, QStringLiteral("and 7 more")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tasks);
        QList<TaskListEntry> active;
        for (int i = 1; i <= c.tasks; ++i)
            active << TaskListEntry{ETaskState::queued, QStringLiteral("A%1").arg(i), QStringLiteral("Scan"),
                                    QStringLiteral("waiting")};
        const QStringList lines = quitConfirmationText(active).split(QLatin1Char('\n'));
        // One heading, the task lines and perhaps the line for the rest. For 12 tasks that is 1 +
        // 5 + 1 = 7 lines, and 12 - 5 leaves "and 7 more".
        ASSERT_EQ(lines.size(), 1 + c.taskLines + (c.moreLine.isEmpty() ? 0 : 1));
        EXPECT_EQ(lines.at(0), QStringLiteral("Tasks are running. They will stop; what they found stays:"));
        // The heading has index 0, so this index is the last task line: for 6 tasks, index 5 holds
        // A5.
        EXPECT_EQ(lines.at(c.taskLines), QStringLiteral("\u2022 A%1 \u00B7 Scan \u2014 waiting").arg(c.taskLines));
        if (!c.moreLine.isEmpty())
            EXPECT_EQ(lines.back(), c.moreLine);
    }
}

TEST_F(QuitFlowTest, TheQuitRequestOfTheRunnerRunsTheSameDecision)
{
    shell->listenForQuit(&confirmAndQuit, host);
    tasks->setStates({ETaskState::running});
    // Queued before the event is sent, because send() does not return until the reply is there.
    // The timer fires inside that wait, and openConfirm() spins within it until the box is up.
    QTimer::singleShot(0, [] { answerConfirm(QStringLiteral("cancel")); });
    // The event's argument decides whether the dialog comes up, and the reply tells whether the
    // quit went ahead.
    EXPECT_EQ(runner.send("quitRequested", EncodableValue(false)).value, EncodableValue(false));
    EXPECT_FALSE(container->isDisposed());
    EXPECT_EQ(runner.send("quitRequested", EncodableValue(true)).value, EncodableValue(true))
        << "the session ends: no question";
    EXPECT_TRUE(container->isDisposed());
}

TEST_F(QuitFlowTest, WithoutAQuestionToPutAQuitWithRunningTasksGoesAhead)
{
    // With no question installed the quit counts as agreed, not as declined.
    setQuitQuestion({});
    tasks->setStates({ETaskState::running});
    EXPECT_TRUE(awaitTask(confirmAndQuit(false)));
    EXPECT_EQ(tasks->stopCalls, 1);
    EXPECT_TRUE(container->isDisposed());
}

TEST_F(QuitFlowTest, TheConfirmIsOwnedByTheWindowOnlyWhileItIsVisible)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    // Starts out as the window, so the null expected below can only come from the helper having
    // read the box's parent.
    QWidget *owner = &window;
    auto asking =
        confirmWithDialog({QStringLiteral("No"), QStringLiteral("Yes"), QStringLiteral("c"), QStringLiteral("i")});
    answerConfirm(QStringLiteral("cancel"), nullptr, &owner);
    EXPECT_FALSE(awaitTask(std::move(asking)));
    EXPECT_EQ(owner, nullptr) << "hidden in the tray: no owner";

    window.show();
    auto confirming =
        confirmWithDialog({QStringLiteral("No"), QStringLiteral("Yes"), QStringLiteral("c"), QStringLiteral("i")});
    answerConfirm(QStringLiteral("confirm"), nullptr, &owner);
    EXPECT_TRUE(awaitTask(std::move(confirming)));
    EXPECT_EQ(owner, &window);
}

TEST_F(QuitFlowTest, TheAppsOwnQuitStopsTheServicesThenAsksTheRunner)
{
    std::vector<std::string> order;
    // Looks at the container at the moment the call arrives, which is what proves the order of
    // shutdown and quit.
    runner.answer("quit", [&](const MethodCall &, MethodResult &result) {
        order.push_back(container->isDisposed() ? "quit after shutdown" : "quit too early");
        result.success();
    });
    awaitTask(quitSequence([this]() { return shutdownApp(container); }, shell.get()));
    EXPECT_EQ(order, std::vector<std::string>{"quit after shutdown"});
    EXPECT_TRUE(shell->appQuitting());

    // Without a shell only the services stop.
    auto other = std::make_shared<ServiceContainer>();
    awaitTask(quitSequence([other]() { return shutdownApp(other); }, nullptr));
    EXPECT_TRUE(other->isDisposed());
    // Still the one call from the first sequence; the one without a shell sent none.
    EXPECT_EQ(runner.count("quit"), 1);
}

TEST_F(QuitFlowTest, AnUnreachableRunnerFailsTheQuitSequence)
{
    // The runner's error reply comes out of the awaited sequence as an exception, so a caller can
    // tell this from a quit that worked.
    runner.answer("quit", [](const MethodCall &, MethodResult &result) { result.error("gone", "the runner ended"); });
    EXPECT_THROW(awaitTask(quitSequence([this]() { return shutdownApp(container); }, shell.get())), MethodCallFailed);
}

TEST_F(QuitFlowTest, ExitAnswers)
{
    EXPECT_EQ(awaitTask(answerExitAtOnce()), ExitResponse::exit);
    EXPECT_EQ(awaitTask(answerExitRequest(nullptr)), ExitResponse::exit);
    // A shell on which listenForQuit() has not been called has nobody to decline, so the answer is
    // to exit.
    EXPECT_EQ(awaitTask(answerExitRequest(shell.get())), ExitResponse::exit) << "no listener yet";
    // A listener that gives false declines the quit, and that becomes the cancel answer.
    shell->listenForQuit([](bool) -> QCoro::Task<bool> { co_return false; }, nullptr);
    EXPECT_EQ(awaitTask(answerExitRequest(shell.get())), ExitResponse::cancel);
}
