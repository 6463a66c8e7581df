// A real window of the shell over the services of the home in QUORVEL_HOME, on whatever
// display DISPLAY names, driven by the test that started it. Each line it reads on its
// input is one step; each line it prints is what the step found:
//   "open"   opens the add-app dialog (the workspace's add button while it is shown,
//            else the window's add entry), prints "opened"
//   "paste"  Ctrl+V into the focused search field and Enter; prints
//            "found NAME|SUBLINE|BADGE|FIELD" for the first row, or "none TEXT"
//   "type T" types T into the search field in place of its text and Enter; prints as paste
//   "pick"   clicks the first row; prints "added STOREID|OPENED|SETUP" once the sidebar lists
//            it, SETUP the markets the find-keywords dialog offers ("setup us,ru"), which
//            it then closes, or nothing when none opened
//   "pick confirm"  as pick, but confirms the find-keywords dialog as it opened and answers
//            the no-AI question by going on without (SETUP then ends in " without AI")
//   "tasks"  prints "tasks JSON": the queue's tasks as the agent reads them, each with
//            the id of the task it waits for as "waitsFor"
//   "settle" waits until no task is queued or running; prints "settled COUNT"
// The keyword finder is a stand-in: it adds the store's phrase "chess" in the markets asked.
//   "quit"   ends
// It prints "ready DATABASE" first, once the window shows the loaded shell.
#include "app/core/db/local_database.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_json.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/finding/find_keywords_queue.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/scan_request_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/texts/translations.h"
#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/adding/find_keywords_dialog.h"
#include "app/ui/adding/found_app_row.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/add_app_flow.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_page.h"

#include "tests/app/ui/adding/store_home.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

using namespace quorvel;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The next line of input, the event loop running while none has come.
std::string nextCommand()
{
    std::string line;
    for (;;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 0) > 0) {
            if (!std::getline(std::cin, line))
                return "quit";
            return line;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

bool waitFor(const std::function<bool()> &done)
{
    return test::spinUntil(done, std::chrono::seconds(20));
}

// The finder of this window: each market asked gets the phrase the fake store answers.
class PhraseFinderStandIn : public KeywordFinder
{
public:
    explicit PhraseFinderStandIn(ServiceContainer &container) : m_container(container) {}

    QCoro::Task<TaskOutcome> findKeywords(TaskHandle, TrackedApp app, QStringList markets, FindKeywordsOptions) override
    {
        const std::shared_ptr<AddKeywordsUseCase> add = m_container.make<AddKeywordsUseCase>();
        QStringList phrases{QStringLiteral("chess")};
        auto adding = (*add)(app.id, std::move(phrases), std::move(markets));
        TaskOutcome outcome;
        outcome.count = co_await adding;
        co_return outcome;
    }

private:
    ServiceContainer &m_container;
};

bool isActive(const TaskRecord &task)
{
    return task.state == ETaskState::queued || task.state == ETaskState::running;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    registerAppFonts();
    const bool dark = argc > 1 && QByteArray(argv[1]) == "dark";
    ServiceSeeds seeds = test::storeHomeSeeds();
    addKeywordServiceRows(seeds);
    addScanRows(seeds);
    addScanRequestRows(seeds);
    std::shared_ptr<ServiceContainer> container = test::awaitTask(registerServices(std::move(seeds)));
    container->add<KeywordFinder>(std::make_shared<PhraseFinderStandIn>(*container));
    TaskQueue &queue = container->resolve<TaskQueue>();
    // A notice tells what went wrong, where the test sees the probe's error output.
    QObject::connect(&container->resolve<NoticeService>(), &NoticeService::noticeRequested, [](const Notice &notice) {
        std::fprintf(stderr, "notice: %s\n", notice.text.toUtf8().constData());
    });

    QWidget window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    ThemeScope::install(&window, buildAppTheme(dark, false));
    ServiceScope::install(&window, container);
    QPointer<QWidget> page;
    auto *provider = new texts::TranslationProvider(&window);
    const auto makePage = makeShellRoute(*container, [](QWidget *at) { addAppWithDialog(at); });
    provider->setContentBuilder([&page, makePage](const texts::Translations &) { return page = makePage(); });
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(provider);
    window.setGeometry(0, 0, 1100, 760);
    window.show();
    ShellController *shell = page ? shellControllerOf(page) : nullptr;
    if (!QTest::qWaitForWindowExposed(&window) || !shell ||
        !waitFor([&] { return !shell->loading.value() && !shell->reloadPending(); })) {
        say(QStringLiteral("failed the window did not show"));
        return 1;
    }
    window.activateWindow();
    say(QStringLiteral("ready ") + container->resolve<LocalDatabase>().filePath());

    auto dialogLayer = [&]() -> DialogLayer * { return window.findChild<DialogLayer *>(); };
    for (std::string command = nextCommand(); command != "quit"; command = nextCommand()) {
        if (command == "open") {
            PillButton *add = nullptr;
            for (PillButton *button : window.findChildren<PillButton *>())
                if (button->isVisible() && button->text() == texts::uiTextsOf(page).shell().addAppMenu())
                    add = button;
            if (add && add->isEnabled())
                QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
            else
                addAppWithDialog(page);
            const bool opened = waitFor([&] {
                DialogLayer *layer = dialogLayer();
                auto *field = layer ? layer->findChild<TextField *>(QStringLiteral("appSearchField")) : nullptr;
                return field && field->hasFocus();
            });
            say((opened ? QStringLiteral("opened ") : QStringLiteral("failed no dialog ")) +
                (add ? QStringLiteral("button") : QStringLiteral("entry")));
        } else if (command == "paste" || command.rfind("type ", 0) == 0) {
            DialogLayer *layer = dialogLayer();
            auto *field = layer ? layer->findChild<TextField *>(QStringLiteral("appSearchField")) : nullptr;
            if (!field) {
                say(QStringLiteral("failed no field"));
                continue;
            }
            if (command == "paste") {
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, QString::fromStdString(command.substr(5)));
            }
            QTest::keyClick(field, Qt::Key_Return);
            const bool found = waitFor([&] {
                const auto rows = layer->findChildren<FoundAppRow *>();
                return !rows.isEmpty() && rows.front()->isVisible();
            });
            if (!found) {
                QString shown;
                for (QLabel *label : layer->findChildren<QLabel *>())
                    if (label->isVisible())
                        shown += label->text() + QLatin1Char(' ');
                say(QStringLiteral("none ") + field->text() + QStringLiteral(" | ") + shown);
                continue;
            }
            QTest::qWait(300); // the row's first frame, for the screenshot
            const FoundAppRow *row = layer->findChildren<FoundAppRow *>().front();
            say(QStringLiteral("found %1|%2|%3|%4")
                    .arg(row->nameText(), row->sublineText(), row->badgeText(), field->text()));
        } else if (command == "pick" || command == "pick confirm") {
            DialogLayer *layer = dialogLayer();
            const auto rows = layer ? layer->findChildren<FoundAppRow *>() : QList<FoundAppRow *>();
            if (rows.isEmpty()) {
                say(QStringLiteral("failed no row"));
                continue;
            }
            FoundAppRow *row = rows.front();
            const QString storeId = row->card().id;
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
            auto openStoreId = [&]() -> QString {
                const std::optional<QString> open = shell->openAppId.value();
                for (const TrackedApp &tracked : shell->apps.value())
                    if (open && tracked.id == *open)
                        return tracked.storeId.value_or(QString());
                return QString();
            };
            // Listed by the sidebar, and opened once the add is through.
            const bool listed = waitFor([&] {
                for (const TrackedApp &tracked : shell->apps.value())
                    if (tracked.storeId == storeId)
                        return !window.findChild<AddAppDialogBody *>() && openStoreId() == storeId;
                return false;
            });
            // A new app is offered its first work: the markets offered, then "Not now".
            QString setup;
            test::spinUntil([&] { return window.findChild<FindKeywordsDialogBody *>() != nullptr; },
                            std::chrono::milliseconds(1500));
            if (auto *first = window.findChild<FindKeywordsDialogBody *>()) {
                setup = QStringLiteral("setup ") + first->options().appMarkets.join(QLatin1Char(','));
                DialogLayer *layer = dialogLayer();
                auto *confirm = layer->findChild<PillButton *>(QStringLiteral("confirmButton"));
                if (command == "pick confirm" && confirm &&
                    waitFor([&] { return confirm->isVisible() && confirm->isEnabled(); })) {
                    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
                    // No AI is set up: the question comes first, answered by going on without.
                    PillButton *goOn = nullptr;
                    waitFor([&] {
                        for (PillButton *button :
                             window.findChildren<PillButton *>(QStringLiteral("findWithoutAiButton")))
                            if (button->isVisible() && button->isEnabled())
                                goOn = button;
                        return goOn != nullptr;
                    });
                    if (goOn) {
                        QTest::mouseClick(goOn, Qt::LeftButton, {}, goOn->rect().center());
                        setup += QStringLiteral(" without AI");
                    }
                } else
                    QTest::keyClick(layer, Qt::Key_Escape);
                waitFor([&] { return !window.findChild<FindKeywordsDialogBody *>(); });
            }
            say(listed ? QStringLiteral("added %1|%2|%3").arg(storeId, openStoreId(), setup)
                       : QStringLiteral("failed not added ") + storeId);
        } else if (command == "tasks") {
            nlohmann::ordered_json tasks = nlohmann::ordered_json::array();
            for (const TaskRecord &task : queue.currentTaskList()) {
                nlohmann::ordered_json line = taskToJson(task);
                line["waitsFor"] =
                    task.waitsFor ? nlohmann::ordered_json(task.waitsFor->toStdString()) : nlohmann::ordered_json();
                tasks.push_back(std::move(line));
            }
            say(QStringLiteral("tasks ") + QString::fromStdString(tasks.dump()));
        } else if (command == "settle") {
            const bool settled = test::spinUntil(
                [&] {
                    const QList<TaskRecord> tasks = queue.currentTaskList();
                    return std::none_of(tasks.begin(), tasks.end(), isActive);
                },
                std::chrono::seconds(60));
            say(settled ? QStringLiteral("settled %1").arg(queue.currentTaskList().size())
                        : QStringLiteral("failed tasks still active"));
        }
    }
    window.hide();
    delete provider;
    test::awaitTask(container->disposeAll());
    return 0;
}
