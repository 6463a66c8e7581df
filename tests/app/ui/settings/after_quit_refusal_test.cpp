// The scan after quitting where the system's scheduler refuses the job: the app's real
// services under a stand-in runner whose daily job is the real cron job over a crontab
// that refuses every new table. The settings' switch, the guide's switch and the tray's
// command all show it off with the scheduler's reason, and nothing stored claims it is on;
// once the scheduler takes the job, the switch in the settings turns it on for real.
#include "app/core/lifecycle/daily_scan_job_sync.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/controllers/onboarding_controller.h"
#include "app/keywords/notices/scan_notices_registration.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/onboarding/guide_daily_step.h"
#include "app/ui/onboarding/onboarding_service_rows.h"
#include "app/ui/onboarding/onboarding_widgets.h"
#include "app/ui/settings/scans_section.h"
#include "app/ui/settings_page/section_heading.h"
#include "app/ui/settings_page/settings_entry_row.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/core/wrapped_label.h"
#include "platform/desktop/daily_scan_task.h"

#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/app/ui/settings/settings_page_window.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/await_task.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::engine;
using namespace quorvel::test;

namespace {

const char *refusal = "crontab: you are not allowed to use cron";
const QString refusalLine =
    QStringLiteral("The system's scheduler did not take the job: %1 (1)").arg(QString::fromUtf8(refusal));

// A crontab that keeps its table in a file and refuses to install one until an "allow"
// file stands beside it, as crontab(1) does for a user left out of cron.allow.
QString writeCrontab(const QTemporaryDir &folder)
{
    const QString tool = folder.filePath(QStringLiteral("crontab"));
    QFile script(tool);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write(QStringLiteral("#!/bin/sh\n"
                                "table='%1'\n"
                                "case \"$1\" in\n"
                                "  -l) [ -f \"$table\" ] || { echo 'no crontab for quorvel' >&2; exit 1; }; "
                                "cat \"$table\" ;;\n"
                                "  -) [ -f '%2' ] || { echo '%3' >&2; exit 1; }; cat > \"$table\" ;;\n"
                                "  *) exit 2 ;;\n"
                                "esac\n")
                     .arg(folder.filePath(QStringLiteral("table")), folder.filePath(QStringLiteral("allow")),
                          QString::fromUtf8(refusal))
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return tool;
}

EncodableValue textOrNull(const std::optional<QString> &text)
{
    return text ? EncodableValue(text->toStdString()) : EncodableValue();
}

// The entries of the last menu the app sent to the runner.
EncodableList lastMenu(const FakeRunner &runner)
{
    const std::optional<MethodCall> call = runner.last("setMenu");
    if (!call)
        return {};
    const auto *list = call->arguments.getIf<EncodableList>();
    return list ? *list : EncodableList{};
}

std::string textOf(const EncodableMap &entry, const char *key)
{
    const auto found = entry.find(EncodableValue(key));
    if (found == entry.end())
        return {};
    const auto *text = found->second.getIf<std::string>();
    return text ? *text : std::string();
}

bool flagOf(const EncodableMap &entry, const char *key)
{
    const auto found = entry.find(EncodableValue(key));
    const bool *flag = found == entry.end() ? nullptr : found->second.getIf<bool>();
    return flag && *flag;
}

// The tray's "Scan after quitting": whether it is checked, and the line under it.
struct TrayAfterQuit
{
    bool found = false;
    bool checked = false;
    std::string lineUnder;
};

TrayAfterQuit trayAfterQuit(const FakeRunner &runner)
{
    const EncodableList menu = lastMenu(runner);
    TrayAfterQuit shown;
    for (size_t i = 0; i < menu.size(); ++i) {
        const auto *entry = menu[i].getIf<EncodableMap>();
        if (!entry || textOf(*entry, "id") != "afterQuit")
            continue;
        shown.found = true;
        shown.checked = flagOf(*entry, "checked");
        const auto *next = i + 1 < menu.size() ? menu[i + 1].getIf<EncodableMap>() : nullptr;
        if (next && textOf(*next, "id").empty())
            shown.lineUnder = textOf(*next, "title");
        break;
    }
    return shown;
}

QString detailOf(SettingsFrame *frame, const QString &id)
{
    auto *row = qobject_cast<SettingsEntryRow *>(frame->entryRow(id));
    return row ? row->description() : QString();
}

} // namespace

TEST(AfterQuitRefusal, ARefusedJobIsOffWithItsReasonInTheSettingsTheGuideAndTheTray)
{
    QTemporaryDir scheduler;
    const QString crontab = writeCrontab(scheduler);
    ASSERT_FALSE(crontab.isEmpty());
    desktop::DailyScanTask::Config config;
    config.backend = desktop::DailyScanTask::Backend::cron;
    config.crontab = crontab;
    config.programPath = QStringLiteral("/opt/quorvel/Quorvel");
    desktop::DailyScanTask job(config);

    Engine engine{EngineProject{}};
    FakeRunner runner{engine};
    EngineHost *host = startHost(engine);
    ASSERT_NE(host, nullptr);
    DesktopShell shell(host->messenger());
    // The runner's own answer: the job synced by the platform's cron job.
    runner.answer("syncScanJob", [&job](const MethodCall &call, MethodResult &result) {
        std::optional<int> hour;
        if (const auto *value = call.arguments.getIf<int32_t>())
            hour = *value;
        const desktop::ScanTaskReply reply = job.sync(hour);
        result.success(EncodableValue(EncodableMap{{EncodableValue("state"), textOrNull(reply.state)},
                                                   {EncodableValue("error"), textOrNull(reply.error)}}));
    });

    // The defaults ask for the daily scan at 09:00 after quitting too.
    SettingsHome home({}, &shell, [](ServiceSeeds &seeds) {
        addOnboardingRows(seeds);
        addScanNoticeRows(seeds);
    });
    ASSERT_TRUE(home.isReady());
    DailyScanJobSync &sync = home.container().resolve<DailyScanJobSync>();
    ASSERT_TRUE(spinUntil([&] { return sync.refusal().has_value() && sync.isIdle(); }));
    EXPECT_EQ(sync.refusal()->error, refusalLine.section(QStringLiteral(": "), 1));

    // Nothing stored claims it is on: the settings file holds it off, the scheduler no job.
    ASSERT_TRUE(spinUntil([&] { return home.jq(".scanAfterQuit") == "false"; }))
        << home.jq(".scanAfterQuit").toStdString();
    EXPECT_EQ(home.jq(".autoScan"), "true");
    EXPECT_FALSE(QFileInfo::exists(scheduler.filePath(QStringLiteral("table"))));

    // The tray: unchecked, with the reason under it.
    ASSERT_TRUE(spinUntil([&] { return trayAfterQuit(runner).found && !trayAfterQuit(runner).lineUnder.empty(); }));
    EXPECT_FALSE(trayAfterQuit(runner).checked);
    EXPECT_EQ(QString::fromStdString(trayAfterQuit(runner).lineUnder),
              QStringLiteral("Refused by the system: %1 (1)").arg(QString::fromUtf8(refusal)));

    // The guide's daily step: off, its note the reason.
    {
        ThemedWindow window(true, false);
        auto *provider = new texts::TranslationProvider(window.widget());
        OnboardingController *onboarding = &home.container().resolve<OnboardingController>();
        QPointer<DailyScanStep> step;
        // Made under the provider, whose texts it reads as it is made.
        provider->setContentBuilder([&step, onboarding, provider](const texts::Translations &) -> QWidget * {
            step = new DailyScanStep(onboarding, 1.0, provider);
            return step;
        });
        auto *column = new QVBoxLayout(window.widget());
        column->addWidget(provider);
        ASSERT_TRUE(window.show(QSize(640, 480)));
        ASSERT_TRUE(spinUntil([&] { return step && step->afterQuitSwitch(); }));
        EXPECT_FALSE(step->afterQuitSwitch()->value());
        auto *note = step->findChild<OnboardingText *>(QStringLiteral("guide/daily/afterQuitNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->plainText(), refusalLine);
        saveShot(window.grab(), QStringLiteral("guide-daily-after-quit-refused"));
    }

    // The settings: the switch off, its detail the reason.
    SettingsPageWindow shown(home);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::scans);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    ASSERT_TRUE(spinUntil([&] { return !frame->rebuildPending() && frame->entryRow("scans.afterQuit"); }));
    auto *toggle = shown.shownIn<ToggleSwitch>(frame, "afterQuitToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->value());
    EXPECT_EQ(detailOf(frame, "scans.afterQuit"), refusalLine);
    EXPECT_EQ(frame->entryRow("scans.afterQuitAllow"), nullptr);
    saveShot(shown.window.grab(), QStringLiteral("settings-scans-after-quit-refused"));

    // Switched on while the scheduler still refuses: off again, with the reason.
    const int syncs = runner.count("syncScanJob");
    ASSERT_TRUE(clickInWindowOnceShown(toggle));
    ASSERT_TRUE(spinUntil([&] { return runner.count("syncScanJob") >= syncs + 2 && sync.isIdle(); }));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".scanAfterQuit") == "false"; }));
    ASSERT_TRUE(spinUntil([&] {
        auto *again = shown.shownIn<ToggleSwitch>(frame, "afterQuitToggle");
        return !frame->rebuildPending() && again && !again->value() &&
            detailOf(frame, "scans.afterQuit") == refusalLine;
    }));
    EXPECT_FALSE(QFileInfo::exists(scheduler.filePath(QStringLiteral("table"))));

    // The scheduler takes jobs again: switched on, the job is written and the reason goes.
    QFile allow(scheduler.filePath(QStringLiteral("allow")));
    ASSERT_TRUE(allow.open(QIODevice::WriteOnly));
    allow.close();
    ASSERT_TRUE(clickInWindowOnceShown(shown.shownIn<ToggleSwitch>(frame, "afterQuitToggle")));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".scanAfterQuit") == "true" && sync.isIdle() && !sync.refusal(); }));
    ASSERT_TRUE(spinUntil([&] {
        auto *again = shown.shownIn<ToggleSwitch>(frame, "afterQuitToggle");
        return !frame->rebuildPending() && again && again->value() &&
            detailOf(frame, "scans.afterQuit") ==
            "At 09:00 the system starts the app without its window; it scans and quits";
    }));
    QFile table(scheduler.filePath(QStringLiteral("table")));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_TRUE(table.readAll().startsWith("0 9 * * * '/opt/quorvel/Quorvel' --scheduled"));
    ASSERT_TRUE(spinUntil([&] { return trayAfterQuit(runner).checked; }));
    EXPECT_TRUE(trayAfterQuit(runner).lineUnder.empty());
    layer->close();
}
