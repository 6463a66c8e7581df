// The data sources section: from the add-app dialog that has no store module yet, "Data
// sources" opens the settings page at its no-store panel, whose "From a folder…" adds the
// Python store module; the dialog then searches the fake store.
#include "app/core/settings/notice_service.h"
#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/adding/found_app_row.h"
#include "app/ui/adding/store_source_notices.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/settings_page/settings_nav_item.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/settings_page/wrapped_label.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/settings_opener.h"

#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/settings/settings_home.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A themed window with a page under the language provider, the home's services held at
// the provider as the app's root holds them: the layers over the window stand outside.
struct HomeWindow
{
    explicit HomeWindow(SettingsHome &home) : window(true, false)
    {
        auto *provider = new texts::TranslationProvider(window.widget());
        ServiceScope::install(provider, home.sharedContainer());
        provider->setContentBuilder([this](const texts::Translations &) { return page = new QWidget; });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        window.show(QSize(1200, 820));
        QObject::connect(&home.container().resolve<NoticeService>(), &NoticeService::noticeRequested,
                         [this](const Notice &notice) { notices.push_back(notice); });
    }
    SettingsPageLayer *settingsLayer()
    {
        return qobject_cast<SettingsPageLayer *>(AppOverlay::of(window.widget())->topModalLayer());
    }
    template <typename W>
    W *shownIn(QWidget *root, const QString &name)
    {
        for (W *widget : root->findChildren<W *>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    ThemedWindow window;
    QPointer<QWidget> page;
    std::vector<Notice> notices;
};

} // namespace

TEST(SourcesSection, AModuleAddedFromTheDialogsDataSourcesLetsTheDialogFindApps)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    HomeWindow shown(home);
    home.chooser().folders.push_back(fixtureModule("python-store"));

    AddAppDialogOptions options;
    options.title = QStringLiteral("Add an app");
    options.allowStoreChange = true;
    auto dialog = showAddAppDialog(shown.page, options);
    DialogLayer *layer = DialogLayer::openIn(shown.window.widget());
    ASSERT_NE(layer, nullptr);
    QLabel *title = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (title = shown.shownIn<QLabel>(layer, "noSourcesTitle")) != nullptr; }));
    EXPECT_EQ(title->text(), "Connect a store module first");

    shown.click(shown.shownIn<QWidget>(layer, "openSources"));
    SettingsPageLayer *settings = shown.settingsLayer();
    ASSERT_NE(settings, nullptr);
    SettingsFrame *frame = settings->frame();
    EXPECT_EQ(frame->currentSection(), ESettingsSection::sources);
    EXPECT_TRUE(frame->headerTitle()->text().contains("Data sources"));
    ASSERT_NE(shown.shownIn<QWidget>(frame, "sourcesNone"), nullptr);
    EXPECT_FALSE(shown.shownIn<PillButton>(frame, "fromCatalog")->isEnabled());
    auto *add = shown.shownIn<PillButton>(frame, "addModuleFromFolder");
    ASSERT_NE(add, nullptr);
    saveShot(shown.window.grab(), "settings-sources-none");
    shown.click(add);

    ASSERT_TRUE(spinUntil([&] { return home.jq(".modules | length") == "1"; })) << home.jq(".").toStdString();
    EXPECT_EQ(home.chooser().titles, QStringList{"Choose the folder of a module"});
    EXPECT_EQ(home.jq("[.modules[] | .id, .path]"),
              QStringLiteral("[\"python-store\",\"%1\"]").arg(fixtureModule("python-store")));
    EXPECT_EQ(home.jq(".sourceRoles | keys"), "[\"appStore\",\"googlePlay\"]") << home.jq(".sourceRoles").toStdString();
    ASSERT_TRUE(spinUntil([&] { return !shown.notices.empty(); }));
    EXPECT_EQ(shown.notices.back().kind, NoticeKind::success);
    EXPECT_EQ(shown.notices.back().text,
              "The module \u201cPython store\u201d is added: it does what nothing did in "
              "its stores. The rest is chosen under \u201cStores\u201d.");

    QTest::keyClick(settings, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return shown.settingsLayer() == nullptr || !shown.settingsLayer()->isVisible(); }));
    ASSERT_TRUE(spinUntil([&] { return shown.shownIn<QLabel>(layer, "noSourcesTitle") == nullptr; }));
    auto *body = layer->findChild<AddAppDialogBody *>();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(spinUntil([&] { return body->searchRow() != nullptr; }));
    TextField *field = body->searchRow()->field();
    field->setFocus();
    QTest::keyClicks(field, "chess");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return layer->findChildren<FoundAppRow *>().size() == 4; }, std::chrono::seconds(30)));
    EXPECT_EQ(layer->findChildren<FoundAppRow *>().front()->nameText(), "Chess Master");
    saveShot(shown.window.grab(), "add-app-after-module");
    layer->finish(std::nullopt);
}

// The look rows of the general section store each pick in settings.json: the theme by
// its name, style auto and language "As the system" as keys left out.
TEST(GeneralSection, TheLookRowsStoreTheirPicksInTheSettingsFile)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    HomeWindow shown(home);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::general);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    auto rebuilt = [&] { return spinUntil([&] { return !frame->rebuildPending(); }); };

    auto *theme = shown.shownIn<SegmentedChoice>(frame, "themeChoice");
    ASSERT_NE(theme, nullptr);
    shown.click(theme->tabs()[1]);
    ASSERT_TRUE(spinUntil([&] { return home.jq(".themeMode") == "\"light\""; })) << home.jq(".themeMode").toStdString();

    ASSERT_TRUE(rebuilt());
    auto *style = shown.shownIn<SegmentedChoice>(frame, "styleChoice");
    shown.click(style->tabs()[1]);
    ASSERT_TRUE(spinUntil([&] { return home.jq(".look") == "\"glass\""; }));
    ASSERT_TRUE(rebuilt());
    shown.click(shown.shownIn<SegmentedChoice>(frame, "styleChoice")->tabs()[0]);
    ASSERT_TRUE(spinUntil([&] { return home.jq(".look") == "null"; })) << home.jq(".look").toStdString();

    ASSERT_TRUE(rebuilt());
    EXPECT_TRUE(shown.shownIn<SettingsRow>(frame, "languageBox")->pick(QStringLiteral("ru")));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".language") == "\"ru\""; }));
    // The page follows the stored record in the language it switched to.
    SettingsRow *language = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        language = shown.shownIn<SettingsRow>(frame, "languageBox");
        return language && language->label() == "Русский";
    }));
    EXPECT_TRUE(frame->headerTitle()->text().contains("Общие")) << frame->headerTitle()->text().toStdString();
    EXPECT_FALSE(language->pick(QStringLiteral("de"))) << "a language off the menu is not offered";
    EXPECT_TRUE(language->pick(QString()));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".language") == "null"; }));
    layer->close();
}
