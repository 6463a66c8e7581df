// A real window of the shell over the services of the home in QUORVEL_HOME, on whatever
// display DISPLAY names, driven by the test that started it. Each line it reads on its
// input is one step; each line it prints is what the step found:
//   "open"   opens the add-app dialog (the workspace's add button while it is shown,
//            else the window's add entry), prints "opened"
//   "paste"  Ctrl+V into the focused search field and Enter; prints
//            "found NAME|SUBLINE|BADGE|FIELD" for the first row, or "none TEXT"
//   "pick"   clicks the first row; prints "added STOREID|OPENED|SETUP" once the sidebar lists
//            it, SETUP the markets the find-keywords dialog offers ("setup us,ru"), which
//            it then closes, or nothing when none opened
//   "quit"   ends
// It prints "ready DATABASE" first, once the window shows the loaded shell.
#include "app/core/db/local_database.h"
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    registerAppFonts();
    const bool dark = argc > 1 && QByteArray(argv[1]) == "dark";
    std::shared_ptr<ServiceContainer> container = test::awaitTask(registerServices(test::storeHomeSeeds()));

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
        } else if (command == "paste") {
            DialogLayer *layer = dialogLayer();
            auto *field = layer ? layer->findChild<TextField *>(QStringLiteral("appSearchField")) : nullptr;
            if (!field) {
                say(QStringLiteral("failed no field"));
                continue;
            }
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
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
        } else if (command == "pick") {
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
                QTest::keyClick(layer, Qt::Key_Escape);
                waitFor([&] { return !window.findChild<FindKeywordsDialogBody *>(); });
            }
            say(listed ? QStringLiteral("added %1|%2|%3").arg(storeId, openStoreId(), setup)
                       : QStringLiteral("failed not added ") + storeId);
        }
    }
    window.hide();
    delete provider;
    test::awaitTask(container->disposeAll());
    return 0;
}
