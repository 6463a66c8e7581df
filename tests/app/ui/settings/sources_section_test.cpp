// The data sources section: from the add-app dialog that has no store module yet, "Data
// sources" opens the settings page at its no-store panel, whose "From a folder…" adds the
// Python store module; the dialog then searches the fake store.
#include "app/core/controllers/settings_page_controller.h"
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/adding/found_app_row.h"
#include "app/ui/adding/store_source_notices.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/theme.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/settings_page/settings_nav_item.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/settings_opener.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/menu_button.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/settings_agents/agents_rows.h"
#include "app/ui/settings_numbers/formula_editor.h"
#include "app/ui/settings_sources/module_keys_dialog.h"
#include "app/ui/settings_sources/module_lines.h"
#include "app/ui/settings_sources/module_row.h"
#include "app/ui/settings_sources/module_setting_control.h"
#include "app/ui/settings_sources/module_titles.h"
#include "app/ui/settings_sources/note_lines.h"
#include "app/ui/settings_sources/shown_line.h"
#include "app/ui/settings_sources/source_marks.h"
#include "app/ui/settings_sources/store_table.h"
#include "app/sources/routing/source_routing.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPlainTextEdit>

#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/app/ui/settings/settings_home.h"
#include "tests/app/ui/settings/settings_page_window.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <QApplication>

#include <optional>
#include <tuple>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A themed window with a page under the language provider, the home's services held at
// the provider as the app's root holds them: the layers over the window stand outside.
struct HomeWindow : SettingsPageWindow
{
    using SettingsPageWindow::SettingsPageWindow;

    SettingsPageLayer *settingsLayer()
    {
        return qobject_cast<SettingsPageLayer *>(AppOverlay::of(window.widget())->topModalLayer());
    }
    // Adds the numbers module from the chooser's folder on the open page; true once its row
    // shows its menu button and the page has no rebuild pending.
    bool addNumbersModule(SettingsFrame *frame, ModuleRow *&row, MenuButton *&button)
    {
        click(shownIn<PillButton>(frame, "addModuleFromFolder"));
        return spinUntil([&] {
            row = shownIn<ModuleRow>(frame, "module/python-numbers");
            button = row ? shownIn<MenuButton>(row, "moduleMenu") : nullptr;
            return button && button->isVisible() && !frame->rebuildPending();
        });
    }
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
    EXPECT_TRUE(shown.shownIn<PillButton>(frame, "fromCatalog")->isEnabled());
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
namespace {

// The settings page open at its general section over a home of its own, the agents
// section registered as the app registers it.
class GeneralPage : public testing::Test
{
protected:
    void SetUp() override
    {
        registerAgentsSection(settingsSectionRegistry());
        ASSERT_TRUE(home.isReady());
        layer = openSettingsAt(shown.page, ESettingsSection::general);
        ASSERT_NE(layer, nullptr);
        frame = layer->frame();
    }
    void TearDown() override
    {
        if (layer)
            layer->close();
    }

    SettingsHome home;
    HomeWindow shown{home};
    QPointer<SettingsPageLayer> layer;
    SettingsFrame *frame = nullptr;
};

} // namespace

TEST_F(GeneralPage, TheLookRowsStoreTheirPicksInTheSettingsFile)
{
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
}

// The page builds its rows anew when something it shows changes, which may come at any
// moment (the console tool's state is read when it opens). A menu the user opened before
// that still gives its pick; the rows follow after it.
TEST_F(GeneralPage, APickStartedBeforeThePageChangesIsTaken)
{
    QWidget *top = shown.window.widget();
    const auto somethingShownChanges = [&] {
        frame->controller().aiRevision.set(frame->controller().aiRevision.value() + 1);
        QCoreApplication::sendPostedEvents();
    };
    ASSERT_TRUE(spinUntil([&] { return !frame->rebuildPending(); }));

    // A menu open when the change comes.
    ASSERT_TRUE(clickInWindowOnceShown(shown.shownIn<SettingsRow>(frame, "languageBox")));
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(top) != nullptr; }));
    somethingShownChanges();
    MenuEntryRow *russian = nullptr;
    for (MenuEntryRow *row : MenuLayer::openIn(top)->body()->rows())
        if (row->entry().text == "Русский")
            russian = row;
    ASSERT_NE(russian, nullptr);
    clickInWindow(russian);
    EXPECT_TRUE(spinUntil([&] { return home.jq(".language") == "\"ru\""; })) << home.jq(".language").toStdString();
    ASSERT_TRUE(spinUntil([&] {
        auto *language = shown.shownIn<SettingsRow>(frame, "languageBox");
        return !frame->rebuildPending() && language && language->label() == "Русский";
    })) << "the page never followed the pick";
}

// The console tool's state is read a moment after the page opens; only the agents section
// shows it. Over another section its change leaves the rows as they are; the agents section
// shows it once picked, and follows its next change at once.
TEST_F(GeneralPage, TheAgentsStateRebuildsOnlyTheAgentsSection)
{
    ASSERT_TRUE(spinUntil([&] { return !frame->rebuildPending(); }));
    const QPointer<QWidget> languageRow = frame->entryRow(QStringLiteral("look.language"));
    ASSERT_NE(languageRow, nullptr);

    frame->controller().cliToolState.set(CliToolState{});
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(frame->rebuildPending());
    EXPECT_EQ(frame->entryRow(QStringLiteral("look.language")), languageRow.data())
        << "the general section was built anew";

    SettingsNavItem *agents = nullptr;
    for (std::size_t i = 0; i < frame->sections().size(); ++i)
        if (frame->sections()[i].id == ESettingsSection::agents)
            agents = frame->sectionItems().at(qsizetype(i));
    ASSERT_NE(agents, nullptr);
    ASSERT_TRUE(clickInWindowOnceShown(agents));
    EXPECT_TRUE(spinUntil([&] {
        return frame->currentSection() == ESettingsSection::agents &&
            frame->entryRow(QStringLiteral("agents.console")) != nullptr;
    })) << "the agents section does not show the tool as not built";

    CliToolState linked;
    linked.installed = true;
    linked.toolPath = QStringLiteral("/opt/quorvel/quorvel");
    frame->controller().cliToolState.set(linked);
    EXPECT_TRUE(spinUntil([&] { return frame->entryRow(QStringLiteral("agents.other")) != nullptr; }))
        << "the agents section did not follow the tool's state";
}

namespace {

// The confirming (last) action of the dialog open over the window.
bool confirmOpenDialog(QWidget *window)
{
    DialogLayer *layer = nullptr;
    if (!spinUntil([&] { return (layer = DialogLayer::openIn(window)) != nullptr; })) {
        std::string seen;
        for (OverlayLayer *each : AppOverlay::of(window)->layers())
            seen += std::string(each->metaObject()->className()) + (each->isVisible() ? "+ " : "- ");
        ADD_FAILURE() << "no dialog open: " << seen;
        return false;
    }
    AppDialog *dialog = layer->dialog();
    if (!dialog || dialog->actions().isEmpty())
        return false;
    QTest::mouseClick(dialog->actions().last(), Qt::LeftButton, {}, dialog->actions().last()->rect().center());
    return true;
}

} // namespace

// A number field stores what reads as a finite number, a comma as the decimal point; what
// does not read shows "Not a number" and stores nothing; emptying it removes the value.
TEST(ModuleSettingField, WhatATypedNumberStores)
{
    struct Case
    {
        QString typed;
        bool invalid;
        std::optional<ModuleSettingValue> stored; // none with invalid false: the value removed
        bool stores;
    };
    const std::vector<Case> cases{
        {"1,5", false, 1.5, true},          {" 42 ", false, 42.0, true},        {"1e400", true, std::nullopt, false},
        {"NaN", true, std::nullopt, false}, {"--1", true, std::nullopt, false}, {"abc", true, std::nullopt, false},
        {"", false, std::nullopt, true},    {"3", false, std::nullopt, false},
    };
    ManifestSetting setting;
    setting.key = "depth";
    setting.title = "Depth";
    setting.type = SettingType::number;
    setting.defaultValue = 10.0;
    for (const Case &c : cases) {
        std::vector<std::optional<ModuleSettingValue>> stored;
        ModuleSettingField field(
            setting, 3.0, [&](std::optional<ModuleSettingValue> value) { stored.push_back(value); },
            texts::currentTranslations());
        EXPECT_EQ(field.field()->text(), "3") << "a whole 3.0 shows as 3";
        EXPECT_EQ(field.field()->placeholderText(), "10");
        field.field()->setText(c.typed);
        field.commit();
        EXPECT_EQ(field.isInvalid(), c.invalid) << c.typed.toStdString();
        EXPECT_EQ(field.findChild<QLabel *>("notNumber")->isVisibleTo(&field), c.invalid) << c.typed.toStdString();
        ASSERT_EQ(stored.size(), c.stores ? 1u : 0u) << c.typed.toStdString();
        if (c.stores)
            EXPECT_EQ(stored.front(), c.stored) << c.typed.toStdString();
    }
}

// Names are shown as typed, never as markup, and cut with an ellipsis to their room.
TEST(ElidedLine, NamesShowAsTypedAndAreCut)
{
    const std::vector<QString> names{QString(1000, QLatin1Char('n')), "<b>bold</b>",
                                     QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD long name")};
    for (const QString &name : names) {
        ElidedLine line(name, 13, 500, PaletteRole::text);
        line.resize(60, 20);
        line.show();
        EXPECT_EQ(line.fullText(), name);
        EXPECT_EQ(line.textFormat(), Qt::PlainText);
        EXPECT_TRUE(line.text().endsWith(QChar(0x2026))) << line.text().toStdString();
        EXPECT_LE(line.fontMetrics().horizontalAdvance(line.text()), 60);
    }
}

// A module's titles cut its name and kind line to the width they get, each under a hover
// spot of its own while cut, and shown whole again when they fit; the state's mark stands
// below them at the height it wraps to.
TEST(ModuleTitles, CutsItsLinesToTheirWidthAndKeepsTheMarkBelow)
{
    ThemedWindow window(true, false);
    const QString name = QStringLiteral("A module of the store team for every country we sell in");
    const QString kind = QStringLiteral("program · 1.0 · The team of the stores of every country");
    auto *titles = new ModuleTitles(name, kind, QStringLiteral("Works"), MarkState::good, window.widget());
    auto *column = new QVBoxLayout(window.widget());
    column->addWidget(titles, 0, Qt::AlignLeft | Qt::AlignTop);
    titles->setFixedWidth(150);
    ASSERT_TRUE(window.show(QSize(600, 120)));
    const auto spots = [&] { return titles->findChildren<QWidget *>(Qt::FindDirectChildrenOnly); };
    EXPECT_TRUE(titles->shownName().endsWith(QChar(0x2026))) << titles->shownName().toStdString();
    EXPECT_TRUE(titles->shownKind().endsWith(QChar(0x2026))) << titles->shownKind().toStdString();
    ASSERT_EQ(spots().size(), 2);
    EXPECT_EQ(spots()[0]->geometry(), titles->nameRect());
    EXPECT_EQ(spots()[1]->geometry(), titles->kindRect());
    EXPECT_LE(titles->nameRect().bottom(), titles->kindRect().top());
    EXPECT_LE(titles->kindRect().bottom(), titles->markRect().top());
    EXPECT_EQ(titles->height(), titles->markRect().bottom() + 1);
    // Hovered, each cut line gives its own whole text.
    for (const auto &[rect, whole] : {std::pair{titles->nameRect(), name}, std::pair{titles->kindRect(), kind}}) {
        moveInWindow(titles, rect.center());
        window.advance(HoverHint::delay.count() + 10);
        QStringList hints;
        for (HintBubble *bubble : window.widget()->findChildren<HintBubble *>())
            if (bubble->isVisible())
                hints.append(bubble->plainLines().join(QLatin1Char(' ')));
        EXPECT_EQ(hints, QStringList{whole});
    }

    titles->setFixedWidth(560);
    QApplication::processEvents();
    EXPECT_EQ(titles->shownName(), name);
    EXPECT_EQ(titles->shownKind(), kind);
    EXPECT_TRUE(spots().isEmpty());
    // The dot of the state by its title, in the theme's colour.
    const QImage image = titles->grab().toImage();
    const QRect mark = titles->markRect();
    bool dot = false;
    for (int x = mark.left(); x < mark.left() + 8; ++x)
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            dot = dot || image.pixelColor(x, y) == paletteOf(titles).colour(PaletteRole::scoreHigh);
    EXPECT_TRUE(dot);
}

// A title is cut whenever its advance is over its room, whatever its letters: wide ones,
// narrow ones, those of other scripts; and shown whole when its room holds it.
TEST(ModuleTitles, CutsATitleJustWiderThanItsRoom)
{
    ThemedWindow window(true, false);
    const std::vector<QString> names{QString(24, QLatin1Char('W')), QString(60, QLatin1Char('i')),
                                     QString::fromUtf8("Модуль магазина Щ Ж Ш"),
                                     QString::fromUtf8("模块模块模块模块 store")};
    auto *column = new QVBoxLayout(window.widget());
    std::vector<ModuleTitles *> titles;
    for (const QString &name : names) {
        titles.push_back(new ModuleTitles(name, QString(), QStringLiteral("Works"), MarkState::good, window.widget()));
        column->addWidget(titles.back(), 0, Qt::AlignLeft | Qt::AlignTop);
    }
    ASSERT_TRUE(window.show(QSize(1200, 400)));
    for (ModuleTitles *each : titles) {
        const int advance = QFontMetrics(LogicalFont(13, 600).font()).horizontalAdvance(each->name());
        each->setFixedWidth(advance - 2);
        QApplication::processEvents();
        EXPECT_NE(each->shownName(), each->name()) << each->name().toStdString();
        each->setFixedWidth(advance + 4);
        QApplication::processEvents();
        EXPECT_EQ(each->shownName(), each->name()) << each->name().toStdString();
    }
}

// A line of a name and a module's title show a text alike in the same room: whole while it
// fits, else cut with an ellipsis to the room, whatever its letters; of several variants
// (split by U+009C), the first that fits.
TEST(ShownLine, ANameAndAModulesTitleAreCutAlike)
{
    ThemedWindow window(true, false);
    const QFont font = LogicalFont(13, 600).font();
    const QFontMetrics metrics(font);
    const QString longName = QStringLiteral("A module of the store team for every country");
    struct Case
    {
        QString text;
        int room;
        bool cut;
    };
    const std::vector<Case> cases{
        {QString(24, QLatin1Char('W')), metrics.horizontalAdvance(QString(24, QLatin1Char('W'))) + 3, false},
        {QString(24, QLatin1Char('W')), metrics.horizontalAdvance(QString(24, QLatin1Char('W'))) - 3, true},
        {QStringLiteral("iii"), 200, false},
        {QString::fromUtf8("Модуль магазина Щ Ж Ш"), metrics.horizontalAdvance(QString::fromUtf8("Модуль магазина")),
         true},
        {QString::fromUtf8("模块模块模块模块 store"), metrics.horizontalAdvance(QString::fromUtf8("模块模块")), true},
        {longName + QChar(0x9C) + QStringLiteral("Store module"),
         metrics.horizontalAdvance(QStringLiteral("Store module")) + 4, true},
    };
    auto *column = new QVBoxLayout(window.widget());
    std::vector<std::pair<ElidedLine *, ModuleTitles *>> shown;
    for (const Case &c : cases) {
        auto *line = new ElidedLine(c.text, 13, 600, PaletteRole::text, window.widget());
        auto *titles = new ModuleTitles(c.text, QString(), QStringLiteral("Works"), MarkState::good, window.widget());
        line->setFixedWidth(c.room);
        titles->setFixedWidth(c.room);
        column->addWidget(line, 0, Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(titles, 0, Qt::AlignLeft | Qt::AlignTop);
        shown.emplace_back(line, titles);
    }
    ASSERT_TRUE(window.show(QSize(1200, 700)));
    for (int index = 0; index < int(cases.size()); ++index) {
        const Case &c = cases[index];
        const ShownLine line = shownLine(font, c.text, c.room);
        EXPECT_EQ(line.cut, c.cut) << c.text.toStdString();
        EXPECT_EQ(line.cut, line.text != c.text) << c.text.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(line.text), c.room) << c.text.toStdString();
        EXPECT_EQ(shown[index].first->text(), line.text) << c.text.toStdString();
        EXPECT_EQ(shown[index].second->shownName(), line.text) << c.text.toStdString();
    }
    EXPECT_EQ(shownLine(font, cases.back().text, cases.back().room).text, QStringLiteral("Store module"));
    EXPECT_EQ(shownLine(font, QString(), 0).text, QString());
    EXPECT_FALSE(shownLine(font, QString(), 0).cut);
}

// The titles take the font they inherit anew: letters set wider by the window's font cut a
// name that fitted, and it shows whole again once they are not.
TEST(ModuleTitles, AreCutAgainWhenTheFontTheyInheritChanges)
{
    ThemedWindow window(true, false);
    const QString name = QStringLiteral("Python store module");
    auto *titles = new ModuleTitles(name, QString(), QStringLiteral("Works"), MarkState::good, window.widget());
    auto *column = new QVBoxLayout(window.widget());
    column->addWidget(titles, 0, Qt::AlignLeft | Qt::AlignTop);
    const int room = QFontMetrics(LogicalFont(13, 600).font()).horizontalAdvance(name) + 12;
    titles->setFixedWidth(room);
    ASSERT_TRUE(window.show(QSize(400, 120)));
    ASSERT_EQ(titles->shownName(), name);

    QFont spaced = window.widget()->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    window.widget()->setFont(spaced);
    EXPECT_TRUE(titles->shownName().endsWith(QChar(0x2026))) << titles->shownName().toStdString();

    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    window.widget()->setFont(spaced);
    EXPECT_EQ(titles->shownName(), name) << "the font it fits in again";
}

// A line is cut once, at the width its layout gives it, not first at the size a widget
// starts with: until then it holds its whole text.
TEST(ElidedLine, IsCutOnlyAtTheWidthItIsGiven)
{
    ThemedWindow window(true, false);
    const QString name = QStringLiteral("A module of the store team for every country we sell in");
    // Made in its row, as the sections make theirs, before the row is laid out.
    auto *line = new ElidedLine(name, 13, 500, PaletteRole::text, window.widget());
    EXPECT_EQ(line->text(), name) << "cut before it had a width";
    auto *column = new QVBoxLayout(window.widget());
    line->setFixedWidth(150);
    column->addWidget(line, 0, Qt::AlignLeft | Qt::AlignTop);
    ASSERT_TRUE(window.show(QSize(400, 80)));
    EXPECT_EQ(line->width(), 150);
    EXPECT_TRUE(line->text().endsWith(QChar(0x2026))) << line->text().toStdString();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), 150);
    EXPECT_GT(line->fontMetrics().horizontalAdvance(line->text()), 100) << "cut at the first guess";
}

// A line measured whole is cut again when its font or text changes to one that no longer
// fits, and shown whole again when it does: no width measured before is kept for it.
TEST(ElidedLine, IsCutAgainWhenItsFontOrTextChanges)
{
    ThemedWindow window(true, false);
    const QString name = QStringLiteral("Python store module");
    auto *line = new ElidedLine(name, 13, 500, PaletteRole::text, window.widget());
    auto *column = new QVBoxLayout(window.widget());
    const int room = line->fontMetrics().horizontalAdvance(name) + 12;
    line->setFixedWidth(room);
    column->addWidget(line, 0, Qt::AlignLeft | Qt::AlignTop);
    ASSERT_TRUE(window.show(QSize(400, 80)));
    ASSERT_EQ(line->text(), name);

    line->setFont(LogicalFont(20, 500).font());
    EXPECT_TRUE(line->text().endsWith(QChar(0x2026))) << "a larger font: " << line->text().toStdString();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), room);
    line->setFont(LogicalFont(13, 500).font());
    EXPECT_EQ(line->text(), name) << "the font it fits in again";

    line->setFullText(name + QStringLiteral(" for every country"));
    EXPECT_TRUE(line->text().endsWith(QChar(0x2026))) << "a longer text: " << line->text().toStdString();
    line->setFullText(name);
    EXPECT_EQ(line->text(), name);
}

// A line shown when the theme switches takes the new theme's ink for its role, in either
// direction; one made before it had a parent takes its window's.
TEST(ElidedLine, DrawsInTheThemeInForce)
{
    const auto distance = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    };
    for (const bool startDark : {true, false}) {
        SCOPED_TRACE(startDark ? "dark to light" : "light to dark");
        ThemedWindow window(startDark, false);
        auto *line = new ElidedLine(QStringLiteral("Python store"), 13, 600, PaletteRole::text);
        auto *column = new QVBoxLayout(window.widget());
        line->setFixedWidth(200);
        column->addWidget(line, 0, Qt::AlignLeft | Qt::AlignTop);
        ASSERT_TRUE(window.show(QSize(300, 60)));
        // The ink of the line: of its pixels, the one farthest from the ground at its empty end.
        const auto ink = [&] {
            const QImage shot = window.grab();
            const QRect box = line->geometry();
            const QRgb ground = shot.pixel(box.right() - 2, box.center().y());
            QRgb farthest = ground;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (distance(shot.pixel(x, y), ground) > distance(farthest, ground))
                        farthest = shot.pixel(x, y);
            return farthest;
        };
        const QRgb before = paletteOf(line).colour(PaletteRole::text).rgb();
        EXPECT_LE(distance(ink(), before), 40) << colourText(ink()).toStdString();

        ThemeScope::install(window.widget(), buildAppTheme(!startDark, false));
        QPalette ground = window.widget()->palette();
        ground.setColor(QPalette::Window, paletteBackground(window.widget()));
        window.widget()->setPalette(ground);
        const QRgb after = paletteOf(line).colour(PaletteRole::text).rgb();
        ASSERT_GT(distance(before, after), 100) << "the themes' inks are alike";
        ASSERT_TRUE(spinUntil([&] { return distance(ink(), after) <= 40; }))
            << colourText(ink()).toStdString() << " for " << colourText(after).toStdString();
    }
}

// A state mark draws its title itself, right of its dot and in the theme's ink (followed
// when the theme switches), names itself by it for accessibility, and keeps a long title
// to two lines.
TEST(StateMark, DrawsItsTitleByItsDotInTheThemeInForce)
{
    const auto distance = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    };
    ThemedWindow window(false, false);
    auto *shortMark = new StateMark(QStringLiteral("Works"), MarkState::good, 12, window.widget());
    auto *longMark =
        new StateMark(QStringLiteral("Needs a key and a setting before the store answers any of its questions"),
                      MarkState::bad, 12, window.widget());
    shortMark->setGeometry(10, 10, 160, shortMark->heightForWidth(160));
    longMark->setGeometry(10, 40, 120, longMark->heightForWidth(120));
    ASSERT_TRUE(window.show(QSize(300, 120)));

    const int lineHeight = QFontMetrics(LogicalFont(12, 600).font()).lineSpacing();
    EXPECT_EQ(shortMark->accessibleName(), "Works");
    EXPECT_EQ(shortMark->title(), "Works");
    EXPECT_LE(shortMark->heightForWidth(160), lineHeight + 2);
    EXPECT_EQ(longMark->heightForWidth(120), lineHeight * 2 + 2) << "a long title is held to two lines";
    EXPECT_GT(longMark->heightForWidth(400), lineHeight + 2);
    EXPECT_LT(longMark->heightForWidth(400), lineHeight * 2 + 2);
    for (StateMark *mark : {shortMark, longMark})
        EXPECT_TRUE(mark->findChildren<QWidget *>().isEmpty()) << "the mark draws its title itself";

    // The ink of a mark's title: of the pixels right of its dot, the one farthest from the ground.
    const auto ink = [&](StateMark *mark) {
        const QImage shot = window.grab();
        const QRect box = mark->geometry();
        const QRgb ground = shot.pixel(box.right() - 1, box.bottom() - 1);
        QRgb farthest = ground;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left() + 13; x <= box.right(); ++x)
                if (distance(shot.pixel(x, y), ground) > distance(farthest, ground))
                    farthest = shot.pixel(x, y);
        return farthest;
    };
    const QRgb light = paletteOf(shortMark).colour(PaletteRole::text).rgb();
    EXPECT_LE(distance(ink(shortMark), light), 40) << colourText(ink(shortMark)).toStdString();
    const QImage shot = window.grab();
    const QPoint dot = shortMark->geometry().topLeft() +
        QPoint(4, int(std::lround(QFontMetrics(LogicalFont(12, 600).font()).height() / 2.0)));
    EXPECT_LE(distance(shot.pixel(dot), shortMark->dotColour().rgb()), 40) << colourText(shot.pixel(dot)).toStdString();

    ThemeScope::install(window.widget(), buildAppTheme(true, false));
    QPalette ground = window.widget()->palette();
    ground.setColor(QPalette::Window, paletteBackground(window.widget()));
    window.widget()->setPalette(ground);
    const QRgb dark = paletteOf(shortMark).colour(PaletteRole::text).rgb();
    ASSERT_GT(distance(light, dark), 100) << "the themes' inks are alike";
    for (StateMark *mark : {shortMark, longMark})
        ASSERT_TRUE(spinUntil([&] { return distance(ink(mark), dark) <= 40; }))
            << colourText(ink(mark)).toStdString() << " for " << colourText(dark).toStdString();
}

// A module's note lines, drawn by one piece, take the room a column of wrapping labels 3
// apart took at every width, and each line shows in its role's ink where it lies.
TEST(NoteLines, MeasureAsAColumnOfLabelsAndDrawEachInItsColour)
{
    const std::vector<std::pair<QString, PaletteRole>> notes{
        {QStringLiteral("App Store · Google Play · search results, app cards · all countries · up to 2 s between"),
         PaletteRole::textSecondary},
        {QStringLiteral("Numbers of phrases: demand, difficulty"), PaletteRole::scoreMid},
        {QStringLiteral("Lacks: Region, Account"), PaletteRole::scoreLow},
    };
    ThemedWindow window(false, false);
    auto *lines = new NoteLines(window.widget());
    lines->setLines(notes);
    QWidget column;
    auto *labels = new QVBoxLayout(&column);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(NoteLines::lineGap);
    for (const auto &[text, role] : notes) {
        auto *label = new WrappedLabel(12, 400, role, 1);
        label->setPlainText(text);
        labels->addWidget(label);
    }
    for (const int width : {90, 160, 240, 400, 900})
        EXPECT_EQ(lines->heightForWidth(width), column.heightForWidth(width)) << "at " << width;
    EXPECT_EQ(lines->sizeHint(), column.sizeHint());
    EXPECT_EQ(lines->minimumSizeHint(), column.minimumSizeHint());

    QStringList texts;
    for (const auto &note : notes)
        texts.append(note.first);
    EXPECT_EQ(lines->texts(), texts);
    EXPECT_EQ(lines->accessibleName(), texts.join('\n'));

    lines->setGeometry(10, 10, 240, lines->heightForWidth(240));
    ASSERT_TRUE(window.show(QSize(280, 140)));
    const QImage shot = window.grab();
    const QList<QRect> rects = lines->lineRects();
    ASSERT_EQ(rects.size(), 3);
    const auto distance = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(notes[size_t(i)].first.toStdString());
        const QRect box = rects[i].translated(lines->pos());
        EXPECT_EQ(rects[i].top(), i == 0 ? 0 : rects[i - 1].bottom() + 1 + NoteLines::lineGap);
        const QRgb ground = shot.pixel(box.right() - 1, box.top());
        QRgb farthest = ground;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (distance(shot.pixel(x, y), ground) > distance(farthest, ground))
                    farthest = shot.pixel(x, y);
        EXPECT_LE(distance(farthest, lines->lineColour(i).rgb()), 40) << colourText(farthest).toStdString();
    }
}

// A line cut to its room shows its whole text in a hover hint over it; a whole line, long
// or short, shows none.
TEST(ElidedLine, ACutLineShowsItsWholeTextWhenHovered)
{
    struct Case
    {
        const char *label;
        QString text;
        int width;
        bool cut;
    };
    const std::vector<Case> cases{
        {"short and whole", QStringLiteral("Python store"), 300, false},
        {"long and whole", QStringLiteral("A module of the store team for every country we sell in"), 600, false},
        {"short and cut", QStringLiteral("Python store module"), 60, true},
        {"long and cut", QStringLiteral("A module of the store team for every country we sell in"), 120, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ThemedWindow window(true, false);
        auto *column = new QVBoxLayout(window.widget());
        auto *line = new ElidedLine(c.text, 13, 500, PaletteRole::text);
        line->setFixedWidth(c.width);
        column->addWidget(line, 0, Qt::AlignLeft | Qt::AlignTop);
        ASSERT_TRUE(window.show(QSize(700, 120)));
        moveInWindow(line);
        window.advance(HoverHint::delay.count() + 10);
        std::optional<QString> hint;
        for (HintBubble *bubble : window.widget()->findChildren<HintBubble *>())
            if (bubble->isVisible())
                hint = bubble->plainLines().join(QLatin1Char(' '));
        EXPECT_EQ(hint.has_value(), c.cut);
        if (hint)
            EXPECT_EQ(*hint, c.text);
        // The stock tooltip, which any scroll of the page takes away, is not used.
        EXPECT_TRUE(line->toolTip().isEmpty());
    }
}

// As a new user: the module added from its folder shows in the store table and its row;
// its check answers, its key is saved (its name only in settings.json), and its removal
// leaves no route behind while its own folder stays.
// The sources section in both languages, at the widths a window takes, opened there or
// reached from another section: the intro keeps every line it wraps to at its own width
// (its height was summed at the page's width, where it may take a line fewer, and the
// groups under it were squeezed by the difference), and so do the no-store panel's note
// and the buttons under it.
TEST(SourcesSection, EachTextAndButtonGetsTheHeightItNeeds)
{
    for (const bool russian : {false, true})
        for (const bool fromAnother : {false, true})
            for (const int width : {1000, 1200, 1280, 1500}) {
                SCOPED_TRACE((russian ? "ru " : "en ") + std::to_string(width) + (fromAnother ? " from AI" : ""));
                SettingsHome home;
                ASSERT_TRUE(home.isReady());
                HomeWindow shown(home, QSize(width, 800));
                awaitTask(texts::TranslationSettings::instance().setAppLanguage(russian ? texts::AppLocale::ru
                                                                                        : texts::AppLocale::en));
                SettingsPageLayer *layer =
                    openSettingsAt(shown.page, fromAnother ? ESettingsSection::ai : ESettingsSection::sources);
                ASSERT_NE(layer, nullptr);
                SettingsFrame *frame = layer->frame();
                if (fromAnother) {
                    ASSERT_TRUE(spinUntil([&] { return !frame->rebuildPending(); }));
                    ASSERT_TRUE(shown.pressAt(frame->findChild<SettingsNavItem *>(QStringLiteral("section/sources"))));
                }
                QWidget *panel = nullptr;
                ASSERT_TRUE(spinUntil([&] {
                    panel = shown.shownIn<QWidget>(frame, "sourcesNone");
                    return panel && !frame->rebuildPending();
                }));
                auto *intro = shown.shownIn<WrappedLabel>(frame, "settingsIntro");
                ASSERT_NE(intro, nullptr);
                EXPECT_GE(intro->height(), intro->heightForWidth(intro->width())) << intro->width();
                auto *note = panel->findChild<WrappedLabel *>();
                ASSERT_NE(note, nullptr);
                EXPECT_GE(note->height(), note->heightForWidth(note->width())) << note->width();
                for (const char *name : {"fromCatalog", "addModuleFromFolder"}) {
                    auto *button = shown.shownIn<PillButton>(panel, name);
                    ASSERT_NE(button, nullptr) << name;
                    EXPECT_GE(button->height(), button->sizeHint().height()) << name;
                    EXPECT_LE(note->geometry().bottom(), button->geometry().top()) << name;
                }
            }
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

// The note under "no store is connected" is drawn by its own label, yet keeps a plain label's
// lines: at each width, the height a QLabel of its font gives its text.
TEST(SourcesSection, TheNoStoreNoteWrapsAsAPlainLabel)
{
    for (const bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "ru" : "en");
        SettingsHome home;
        ASSERT_TRUE(home.isReady());
        HomeWindow shown(home);
        awaitTask(texts::TranslationSettings::instance().setAppLanguage(russian ? texts::AppLocale::ru
                                                                                : texts::AppLocale::en));
        SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::sources);
        ASSERT_NE(layer, nullptr);
        SettingsFrame *frame = layer->frame();
        QWidget *panel = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            panel = shown.shownIn<QWidget>(frame, "sourcesNone");
            return panel && !frame->rebuildPending();
        }));
        auto *note = panel->findChild<WrappedLabel *>();
        ASSERT_NE(note, nullptr);
        QLabel plain;
        plain.setTextFormat(Qt::PlainText);
        plain.setWordWrap(true);
        plain.setFont(note->font());
        plain.setText(note->text());
        for (const int width : {160, 240, 330, 470, 640, 2000}) {
            EXPECT_EQ(note->heightForWidth(width), plain.heightForWidth(width)) << width;
            EXPECT_EQ(note->minimumSizeHint().height(), plain.minimumSizeHint().height()) << width;
        }
    }
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

TEST(SourcesSection, AModuleIsAddedCheckedGivenAKeyAndRemoved)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    HomeWindow shown(home);
    home.chooser().folders.push_back(fixtureModule("python-store"));
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::sources);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    auto rebuilt = [&] { return spinUntil([&] { return !frame->rebuildPending(); }); };
    ASSERT_NE(shown.shownIn<QWidget>(frame, "sources/noModules"), nullptr);
    shown.click(shown.shownIn<PillButton>(frame, "addModuleFromFolder"));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".modules | length") == "1"; }));

    StoreTable *table = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (table = shown.shownIn<StoreTable>(frame, "storeTable")) != nullptr; }));
    ASSERT_TRUE(rebuilt());
    table = shown.shownIn<StoreTable>(frame, "storeTable");
    EXPECT_EQ(table->header(EStore::appStore)->state(), MarkState::good);
    EXPECT_EQ(table->header(EStore::ruStore)->state(), MarkState::bad);
    EXPECT_NE(table->findChild<QLabel *>("storeNotConnected"), nullptr);
    EXPECT_EQ(table->cell(EStore::googlePlay, DataKind::cards)->box()->value().toString(), "python-store");
    EXPECT_TRUE(table->cell(EStore::googlePlay, DataKind::cards)->trouble().isEmpty());
    saveShot(shown.window.grab(), "settings-sources-table");

    ModuleRow *row = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (row = shown.shownIn<ModuleRow>(frame, "module/python-store")) != nullptr; }));
    EXPECT_EQ(row->titles()->stateTitle(), "Works");
    shown.click(row->checkButton());
    // The check ends with the start time in its headline, every operation answered.
    QString headline;
    ASSERT_TRUE(spinUntil(
        [&] {
            row = shown.shownIn<ModuleRow>(frame, "module/python-store");
            if (!row)
                return false;
            for (const QString &line : row->lines())
                if (line.startsWith("Check: "))
                    headline = line;
            return headline.contains(QStringLiteral(" · "));
        },
        std::chrono::seconds(120)))
        << headline.toStdString() << " | " << (row ? row->lines().join(" | ").toStdString() : "no row");
    // The sample phrase finds no app in the test store: what needs an app is skipped, not
    // counted as answered; the module's log lines count neither way.
    EXPECT_TRUE(headline.startsWith("Check: 6 of 12 · ")) << row->lines().join("\n").toStdString();
    EXPECT_TRUE(row->lines().contains("Cards: The store found no apps to check with"));
    EXPECT_TRUE(row->lines().contains("log: python-store: hints gp-us"));

    shown.click(row->keysButton());
    ModuleKeysBody *keys = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (keys = shown.window.widget()->window()->findChild<ModuleKeysBody *>()) != nullptr; }));
    EXPECT_TRUE(keys->canSave()) << "the key is optional";
    keys->field("apiKey")->setText("  sk-typed-secret  ");
    ASSERT_TRUE(confirmOpenDialog(shown.window.widget()));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".modules[0].keys") == "[\"apiKey\"]"; })) << home.jq(".").toStdString();
    QFile file(home.settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("sk-typed-secret"));

    ASSERT_TRUE(rebuilt());
    row = shown.shownIn<ModuleRow>(frame, "module/python-store");
    row->chooseMenuItem("remove");
    DialogLayer *dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = DialogLayer::openIn(shown.window.widget())) != nullptr; }));
    auto *body = dialog->findChild<QLabel *>("removeBody");
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->text().startsWith(
        "It does 12 operations: App Store — app search, App Store — app cards, App Store — search results"))
        << body->text().toStdString();
    EXPECT_TRUE(body->text().endsWith("The folder of the module stays where it is; its keys are deleted."));
    ASSERT_TRUE(confirmOpenDialog(shown.window.widget()));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".modules | length") == "0"; }));
    EXPECT_EQ(home.jq("[.sourceRoles[] | length] | add // 0"), "0") << home.jq(".sourceRoles").toStdString();
    EXPECT_TRUE(QFileInfo::exists(fixtureModule("python-store") + "/quorvel-module.json"));
    layer->close();
}

// With no number module, file or formula the section lists only the built-in row and the
// pickers are plain texts; a simple formula written in the editor is saved, becomes a
// row, leads App Store's volume once picked, and its deletion puts the lead back.
TEST(NumbersSection, AFormulaIsWrittenSavedChosenAndDeleted)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    HomeWindow shown(home);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::numbers);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    auto rebuilt = [&] { return spinUntil([&] { return !frame->rebuildPending(); }); };
    ASSERT_TRUE(spinUntil([&] { return shown.shownIn<QWidget>(frame, "source/ours") != nullptr; }));
    EXPECT_EQ(shown.shownIn<QWidget>(frame, "source/ours")->findChildren<ToggleSwitch *>("mainSwitch").size(), 2);
    auto *plain = shown.shownIn<QLabel>(frame, "lead/App Store/volume");
    ASSERT_NE(plain, nullptr) << "nothing to choose: a plain text";
    EXPECT_EQ(plain->text(), "Built-in");

    shown.click(shown.shownIn<PillButton>(frame, "newFormula"));
    FormulaEditorBody *editor = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (editor = shown.window.widget()->findChild<FormulaEditorBody *>()) != nullptr; }));
    EXPECT_TRUE(editor->isScript());
    EXPECT_EQ(editor->message(), "Same as the built-in formula: change something to keep it.");
    EXPECT_FALSE(editor->resetButton()->isVisible());
    editor->setScript(false);
    editor->nameField()->setText("   ");
    editor->volumeField()->setPlainText("  40 * hints + 30 * titleShare ");
    EXPECT_FALSE(editor->canSave()) << "a name of spaces";
    editor->nameField()->setText("Hints");
    EXPECT_TRUE(editor->canSave());
    ASSERT_TRUE(spinUntil([&] { return editor->findChild<QLabel *>("checkNoApps") != nullptr; }));
    ASSERT_TRUE(confirmOpenDialog(shown.window.widget()));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".formulas | length") == "1"; }));
    EXPECT_EQ(home.jq("[.formulas[0] | .name, .volume, .difficulty]"),
              "[\"Hints\",\"40 * hints + 30 * titleShare\",\"\"]")
        << home.jq(".formulas").toStdString();
    const QString id = home.jq(".formulas[0].id").remove('"');

    ASSERT_TRUE(rebuilt());
    SettingsRow *volume = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (volume = shown.shownIn<SettingsRow>(frame, "lead/App Store/volume")) != nullptr; }));
    EXPECT_TRUE(volume->pick("formula:" + id));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".leads.appStore.volume") == "\"formula:" + id + "\""; }))
        << home.jq(".leads").toStdString();
    // The row follows the saved lead once the page is built again.
    QWidget *formulaRow = nullptr;
    const QString summary = "Simple · the demand only · the main volume in App Store";
    ASSERT_TRUE(spinUntil([&] {
        formulaRow = shown.shownIn<QWidget>(frame, "source/formula:" + id);
        auto *status = formulaRow ? formulaRow->findChild<QLabel *>("sourceStatus") : nullptr;
        return status && status->text() == summary;
    }));
    EXPECT_NE(formulaRow->findChild<QLabel *>("notGiven"), nullptr) << "it gives no difficulty";
    saveShot(shown.window.grab(), "settings-numbers-formula");

    auto *menu = formulaRow->findChild<MenuButton *>("sourceMenu");
    ASSERT_NE(menu, nullptr);
    shown.click(menu);
    AppMenuBody *menuBody = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (menuBody = shown.window.widget()->window()->findChild<AppMenuBody *>()) != nullptr; }));
    QList<MenuEntryRow *> items = menuBody->findChildren<MenuEntryRow *>();
    ASSERT_EQ(items.size(), 2);
    shown.click(items.last());
    DialogLayer *dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = DialogLayer::openIn(shown.window.widget())) != nullptr; }));
    auto *body = dialog->findChild<QLabel *>("deleteBody");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->text(),
              "It is the main number in App Store — Volume: the built-in numbers take its place there. "
              "Its columns go from the list of keywords.");
    ASSERT_TRUE(confirmOpenDialog(shown.window.widget()));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".formulas | length") == "0"; }));
    EXPECT_EQ(home.jq(".leads // {} | length"), "0") << home.jq(".leads").toStdString();
    layer->close();
}

namespace {

ModuleSetupView storeModule(const QString &id, std::set<EStore> stores, std::set<DataKind> kinds,
                            std::optional<QString> problem = std::nullopt)
{
    auto manifest = std::make_shared<ModuleManifest>();
    manifest->id = id;
    manifest->name = "Module " + id;
    manifest->readsStores = std::move(stores);
    manifest->operations = kinds;
    ModuleMode mode;
    mode.operations = kinds;
    manifest->modes.push_back(mode);
    ModuleSetupView setup;
    setup.installed.id = id;
    setup.manifest = manifest;
    setup.problem = std::move(problem);
    return setup;
}

} // namespace

// The store table's marks count the kinds a loaded, working module reads: all six good,
// some warn, none bad with "not connected", though the routes still name a module.
TEST(StoreTable, EachStoresMarkCountsTheKindsAWorkingModuleServes)
{
    const std::set<DataKind> all{DataKind::results, DataKind::cards,   DataKind::chart,
                                 DataKind::hints,   DataKind::listing, DataKind::findApps};
    const std::vector<ModuleSetupView> setups{
        storeModule("full", {EStore::appStore}, all),
        storeModule("four", {EStore::googlePlay},
                    {DataKind::results, DataKind::cards, DataKind::chart, DataKind::hints}),
        storeModule("broken", {EStore::ruStore}, all, QString("it crashed")),
    };
    SourceRouteTable routes;
    for (DataKind kind : all) {
        routes[EStore::appStore][kind] = {"full", "2026-01-01"};
        routes[EStore::ruStore][kind] = {"broken", "2026-01-01"};
    }
    for (DataKind kind : {DataKind::results, DataKind::cards, DataKind::chart, DataKind::hints})
        routes[EStore::googlePlay][kind] = {"four", "2026-01-01"};
    routes[EStore::googlePlay][DataKind::listing] = {"four", "2026-01-01"}; // it no longer reads listings
    std::vector<std::tuple<EStore, DataKind, std::optional<QString>>> chosen;
    StoreTable table(
        routes, setups,
        [&](EStore store, DataKind kind, std::optional<QString> id) {
            chosen.push_back({store, kind, id});
        },
        texts::currentTranslations());
    EXPECT_EQ(table.header(EStore::appStore)->state(), MarkState::good);
    EXPECT_EQ(table.header(EStore::googlePlay)->state(), MarkState::warn);
    EXPECT_EQ(table.header(EStore::ruStore)->state(), MarkState::bad);
    EXPECT_EQ(table.findChildren<QLabel *>("storeNotConnected").size(), 1);
    // The marks stand on one line and keep their own height: the line under one store's
    // mark does not push the others' down.
    table.resize(720, 480);
    table.show();
    QApplication::processEvents();
    const auto markBox = [&](EStore store) {
        const QWidget *mark = table.header(store);
        return QRect(mark->mapTo(&table, QPoint(0, 0)), mark->size());
    };
    EXPECT_EQ(markBox(EStore::appStore).top(), markBox(EStore::ruStore).top());
    EXPECT_EQ(markBox(EStore::appStore).height(), markBox(EStore::ruStore).height());
    EXPECT_EQ(markBox(EStore::googlePlay).height(), markBox(EStore::ruStore).height());
    EXPECT_TRUE(isStoreConnected(routes, EStore::ruStore)) << "the notices look at the routes only";
    EXPECT_EQ(table.cell(EStore::ruStore, DataKind::cards)->trouble(), "The module does not work: press to see why");
    EXPECT_EQ(table.cell(EStore::googlePlay, DataKind::listing)->trouble(), "The module no longer does this operation");
    EXPECT_EQ(table.cell(EStore::googlePlay, DataKind::findApps)->box()->label(), "none");
    // Choosing "none" clears the route; choosing the module routed already is the table's caller's to ignore.
    EXPECT_TRUE(table.cell(EStore::appStore, DataKind::hints)->box()->pick(QString()));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen.front(), std::make_tuple(EStore::appStore, DataKind::hints, std::optional<QString>()));
}

// The kept numbers are read after the section's first frame; a window that draws none (its
// drawing held back, as a window hidden right after the page opened) still has them read.
TEST(NumbersSection, TheKeptNumbersAreReadWhenTheWindowDrawsNoFrame)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    HomeWindow shown(home);
    home.container().resolve<LocalDatabase>().ensureDatabaseOpen().waitForFinished();
    shown.window.widget()->setUpdatesEnabled(false);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::numbers);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(shown.window.widget()->isVisible());
    const SettingsPageController &controller = layer->frame()->controller();
    EXPECT_TRUE(spinUntil([&] { return controller.numberSourceStats.value().has_value(); }))
        << "the numbers were never read";
    shown.window.widget()->setUpdatesEnabled(true);
    layer->close();
}

// A numbers module's row tells how many phrases it keeps numbers of and their newest day,
// read from the database after the page opens, as a line under its name.
TEST(NumbersSection, AModulesRowTellsTheNumbersItKeeps)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    HomeWindow shown(home);
    home.chooser().folders.push_back(fixtureModule("python-numbers"));
    QPointer<SettingsPageLayer> sources = openSettingsAt(shown.page, ESettingsSection::sources);
    ASSERT_NE(sources, nullptr);
    ModuleRow *moduleRow = nullptr;
    MenuButton *button = nullptr;
    ASSERT_TRUE(shown.addNumbersModule(sources->frame(), moduleRow, button));
    sources->close();
    ASSERT_TRUE(spinUntil([&] { return sources.isNull(); }));

    LocalDatabase &database = home.container().resolve<LocalDatabase>();
    database.ensureDatabaseOpen().waitForFinished();
    const QString insert = QStringLiteral("INSERT INTO d_b_phrase_number_items (source, market_code, phrase, day, "
                                          "volume, difficulty, read_at) VALUES (?, 'us', ?, ?, 10, 20, 1798617600)");
    database
        .run([insert](SqliteSession &session) {
            // Two phrases, one read on two days, and a phrase of another source.
            for (const auto &[source, phrase, day] :
                 {std::tuple{"python-numbers", "chess", "2026-12-28"},
                  std::tuple{"python-numbers", "chess", "2026-12-30"},
                  std::tuple{"python-numbers", "puzzle", "2026-12-29"}, std::tuple{"elsewhere", "chess", "2027-01-02"}})
                session.execute(insert, {QString(source), QString(phrase), QString(day)});
            return 0;
        })
        .waitForFinished();

    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::numbers);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    QWidget *row = nullptr;
    QLabel *status = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        row = shown.shownIn<QWidget>(frame, "source/python-numbers");
        status = row ? shown.shownIn<QLabel>(row, "sourceStatus") : nullptr;
        return status && status->text() == "2 phrases · newest 30 Dec" && !frame->rebuildPending();
    })) << (status ? status->text().toStdString() : "no status line");
    QLabel *name = shown.shownIn<QLabel>(row, "sourceName");
    ASSERT_NE(name, nullptr);
    const QRect nameRect(name->mapTo(row, QPoint(0, 0)), name->size());
    const QRect statusRect(status->mapTo(row, QPoint(0, 0)), status->size());
    EXPECT_TRUE(row->rect().contains(statusRect));
    EXPECT_GE(statusRect.top(), nameRect.bottom()) << "under the name";
    EXPECT_GE(statusRect.height(), 12) << "a whole line of its 12 px type";
    layer->close();
}

// A save that fails (the settings file cannot be written) shows its error and leaves the
// editor open with what was typed.
TEST(NumbersSection, AFailedSaveKeepsTheEditorAndItsInput)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    HomeWindow shown(home);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::numbers);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    PillButton *add = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (add = shown.shownIn<PillButton>(frame, "newFormula")) != nullptr; }));
    shown.click(add);
    FormulaEditorBody *editor = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (editor = shown.window.widget()->findChild<FormulaEditorBody *>()) != nullptr; }));
    editor->setScript(false);
    editor->nameField()->setText("Kept");
    editor->difficultyField()->setPlainText("rank != null && rank <= 3 ? 90 : ours.difficulty");
    // Made unwritable as the tests' user may be root, for whom modes are no bar.
    ASSERT_EQ(QProcess::execute("chattr", {"+i", home.path()}), 0);
    const std::size_t before = shown.notices.size();
    ASSERT_TRUE(confirmOpenDialog(shown.window.widget()));
    const bool noticed = spinUntil([&] { return shown.notices.size() > before; });
    QProcess::execute("chattr", {"-i", home.path()});
    ASSERT_TRUE(noticed);
    EXPECT_EQ(shown.notices.back().kind, NoticeKind::error);
    ASSERT_NE(DialogLayer::openIn(shown.window.widget()), nullptr) << "the editor stays open";
    EXPECT_EQ(editor->nameField()->text(), "Kept");
    EXPECT_EQ(editor->difficultyField()->toPlainText(), "rank != null && rank <= 3 ? 90 : ours.difficulty");
    EXPECT_EQ(home.jq(".formulas // [] | length"), "0");
    DialogLayer::openIn(shown.window.widget())->finish(std::nullopt);
    layer->close();
}

// A check belongs to its opening of the page: closing the page stops the module's request
// under way, and its process ends long before the module's own answer limit would end it.
TEST(SourcesSection, ClosingThePageStopsTheCheckUnderWay)
{
    QTemporaryDir modules;
    ASSERT_TRUE(modules.isValid());
    const QString folder = modules.filePath("python-numbers");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &name : {QStringLiteral("numbers_module.py"), QStringLiteral("quorvel-module.json")})
        ASSERT_TRUE(QFile::copy(fixtureModule("python-numbers") + "/" + name, folder + "/" + name));
    {
        QFile file(folder + "/quorvel-module.json");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        auto manifest = nlohmann::ordered_json::parse(file.readAll().toStdString());
        file.close();
        manifest["answerLimit"] = 3600;
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(manifest.dump()));
    }
    {
        QFile script(folder + "/script.json");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(R"([{"slow": true}])");
    }

    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    HomeWindow shown(home);
    home.chooser().folders.push_back(folder);
    QPointer<SettingsPageLayer> layer = openSettingsAt(shown.page, ESettingsSection::sources);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    shown.click(shown.shownIn<PillButton>(frame, "addModuleFromFolder"));
    ModuleRow *row = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        row = shown.shownIn<ModuleRow>(frame, "module/python-numbers");
        return row && row->checkButton() && !frame->rebuildPending();
    }));
    shown.click(row->checkButton());

    qint64 pid = 0;
    ASSERT_TRUE(spinUntil([&] {
        QFile file(folder + "/pid.txt");
        return file.open(QIODevice::ReadOnly) && (pid = file.readAll().trimmed().toLongLong()) > 0;
    }));
    const auto running = [pid] { return ::kill(pid_t(pid), 0) == 0; };
    ASSERT_TRUE(running());
    layer->close();
    EXPECT_TRUE(spinUntil([&] { return !layer && !running(); })) << "the module's process " << pid << " runs on";
    if (running())
        ::kill(pid_t(pid), SIGKILL);
    for (const Notice &notice : shown.notices)
        EXPECT_NE(notice.kind, NoticeKind::error) << notice.text.toStdString();
}

// What a module gives besides the stores' data, and the detail lines of what it does, as
// the row words them from the manifest.
TEST(ModuleLines, GivesAndDetailLinesFollowTheManifest)
{
    struct Case
    {
        const char *name;
        const char *manifest;
        AppIcon icon;
        QStringList gives;
        QStringList details;
    };
    const char *head = R"("format": "quorvel-module", "version": 1,
        "module": {"id": "m", "name": "M", "version": "1.0"}, )";
    const std::vector<Case> cases{
        {"numbers of every market",
         R"({HEAD "run": {"command": ["python3", "m.py"]},
             "numbers": {"stores": ["appStore"], "volume": {"from": 0, "to": 10}, "difficulty": {"from": 0, "to": 10},
                         "perRequest": 50},
             "limit": {"every": 1}})",
         AppIcon::terminal,
         {"Numbers of phrases: demand, difficulty · all countries · up to 50 phrases in a request"},
         {}},
        {"numbers of one market, ideas of three",
         R"({HEAD "run": {"command": ["python3", "m.py"]},
             "numbers": {"stores": ["appStore"], "markets": ["gb"], "volume": {"from": 0, "to": 10}, "perRequest": 1},
             "ideas": {"stores": ["appStore"], "markets": ["us", "de", "fr"]},
             "limit": {"every": 1}})",
         AppIcon::terminal,
         {"Numbers of phrases: demand · United Kingdom · 1 phrase in a request", "Ideas of keywords · 3 countries"},
         {}},
        {"a formula",
         R"({HEAD "run": {"command": ["python3", "m.py"]}, "formula": {"stores": ["appStore", "googlePlay"]},
             "limit": {"every": 1}})",
         AppIcon::terminal,
         {"Works out the demand and the difficulty of the search results itself · all countries"},
         {}},
        {"an MCP server with two modes",
         R"({HEAD "run": {"mcp": {"command": ["node", "server.mjs"]}},
             "reads": {"stores": ["appStore"], "operations": ["findApps", "results", "hints"]},
             "results": {"depth": 50, "cards": "mixed"},
             "modes": {
               "search": {"title": "Search", "operations": ["results", "findApps"], "limit": {"every": 1.5}},
               "hints": {"title": "Suggestions", "operations": ["hints"], "limit": {"every": 2, "apart": {"hints": 0.5}}}
             }})",
         AppIcon::hub,
         {},
         {"Does: search results, search suggestions, app search", "all countries · search results up to 50 apps: mixed",
          "Search: At most one request every 1.5 s", "Suggestions: At most one request every 2 s",
          "Suggestions: search suggestions without waiting for a scan"}},
        {"a script of one market with cards",
         R"({HEAD "run": {"dava": "main.ht"},
             "reads": {"stores": ["appStore"], "markets": ["us"], "operations": ["results", "cards"]},
             "results": {"depth": 1, "cards": "ids"}, "cards": {"perRequest": 1},
             "limit": {"every": 1}})",
         AppIcon::code,
         {},
         {"Does: search results, app cards", "United States · search results up to 1 app: ids · cards one per request",
          "At most one request every 1 s"}},
    };
    const auto &texts = texts::currentTranslations();
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        QString text = QString::fromUtf8(each.manifest);
        text.replace("HEAD", QString::fromUtf8(head));
        ModuleManifest manifest;
        try {
            manifest = readModuleManifest(nlohmann::ordered_json::parse(text.toStdString()));
        } catch (const ManifestError &error) {
            FAIL() << error.text().toStdString();
        }
        EXPECT_EQ(moduleKindIconOf(&manifest).icon, each.icon);
        EXPECT_EQ(moduleKindIconOf(&manifest).role, PaletteRole::textSecondary);
        EXPECT_EQ(moduleGivesLines(manifest, texts), each.gives);
        EXPECT_EQ(moduleDetailLines(manifest, texts), each.details);
    }
    EXPECT_EQ(moduleKindIconOf(nullptr).icon, AppIcon::extensionOff);
    EXPECT_EQ(moduleKindIconOf(nullptr).role, PaletteRole::scoreLow);
}

// A module installed from GitHub names its repository, its version and its day, then what
// the AI found; one added from a folder has no such lines.
TEST(ModuleLines, TheOriginOfAModuleFromGitHub)
{
    const auto &texts = texts::currentTranslations();
    ModuleManifest manifest;
    manifest.version = "2.1";
    InstalledModule installed;
    installed.id = "m";
    EXPECT_TRUE(moduleOriginLines(installed, &manifest, texts).isEmpty());

    GithubModuleSource origin;
    origin.repo = "someone/numbers";
    origin.commit = "0123456789abcdef";
    origin.installedAt = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
    installed.origin = origin;
    EXPECT_EQ(moduleOriginLines(installed, &manifest, texts),
              (QStringList{"From GitHub: someone/numbers, version 2.1, installed 2026-12-01",
                           "Not checked by the AI: installed from a trusted repository."}));
    installed.origin->risk = ECodeRisk::high;
    installed.origin->checkedAt = QDateTime(QDate(2026, 12, 2), QTime(9, 0));
    EXPECT_EQ(moduleOriginLines(installed, nullptr, texts),
              (QStringList{"From GitHub: someone/numbers, version 0123456, installed 2026-12-01",
                           "Checked by the AI 2026-12-02: high risk — installed on your say-so *"}));
    installed.origin->risk = ECodeRisk::normal;
    EXPECT_EQ(moduleOriginLines(installed, &manifest, texts).value(1),
              "Checked by the AI 2026-12-02: nothing beyond its description *");
}

// The settings page stands as a window of its own inside the app's window: a numbers
// module's menu, pressed where its button is shown at the page's right edge, opens inside
// the page, not over its edge.
TEST(SourcesSection, AModulesMenuAtThePagesEdgeOpensInsideThePage)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    HomeWindow shown(home);
    home.chooser().folders.push_back(fixtureModule("python-numbers"));
    QPointer<SettingsPageLayer> layer = openSettingsAt(shown.page, ESettingsSection::sources);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    ModuleRow *row = nullptr;
    MenuButton *button = nullptr;
    ASSERT_TRUE(shown.addNumbersModule(frame, row, button));
    QWidget *top = shown.window.widget();
    const QRect page(frame->mapTo(top, QPoint(0, 0)), frame->size());
    ASSERT_LT(page.right(), top->rect().right() - 40) << "the page fills the window";
    const QRect opener(button->mapTo(top, QPoint(0, 0)), button->size());
    // The button stands closer to the page's edge than the menu is wide.
    ASSERT_GT(opener.left() + 112, page.right() - 8);
    ASSERT_TRUE(shown.pressAt(button));
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(top) != nullptr; }));
    const QRect menu = MenuLayer::openIn(top)->menuRect();
    EXPECT_TRUE(page.adjusted(8, 8, -8, -8).contains(menu))
        << "menu " << menu.x() << "," << menu.y() << " " << menu.width() << "x" << menu.height() << " page " << page.x()
        << "," << page.y() << " " << page.width() << "x" << page.height();
    // Still beside its button: just under it, ending at the page's edge.
    EXPECT_EQ(menu.top(), opener.bottom() + 1 + 4);
    EXPECT_EQ(menu.right(), page.right() - 8);
    MenuLayer::openIn(top)->dismiss();
    layer->close();
}

// A module's details (what it is, how it runs, its folder) are made when "More" in its menu
// first shows them: a row whose details were never shown holds none of their labels, yet
// tells their lines; shown, they are its last lines, in the same order.
TEST(SourcesSection, AModulesDetailsAreMadeWhenItsMenuFirstShowsThem)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    HomeWindow shown(home);
    home.chooser().folders.push_back(fixtureModule("python-numbers"));
    QPointer<SettingsPageLayer> layer = openSettingsAt(shown.page, ESettingsSection::sources);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    ModuleRow *row = nullptr;
    MenuButton *button = nullptr;
    ASSERT_TRUE(shown.addNumbersModule(frame, row, button));
    const QStringList told = row->lines();
    const auto labelTexts = [&] {
        QStringList texts;
        for (QLabel *label : row->findChildren<QLabel *>())
            texts.append(label->text());
        return texts;
    };
    ASSERT_FALSE(told.isEmpty());
    const QString folderLine = told.last();
    EXPECT_TRUE(folderLine.contains(fixtureModule("python-numbers").section('/', -1))) << folderLine.toStdString();
    EXPECT_FALSE(labelTexts().contains(folderLine)) << "the folded details are made already";

    QWidget *top = shown.window.widget();
    ASSERT_TRUE(shown.pressAt(button));
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(top) && !MenuLayer::openIn(top)->body()->rows().isEmpty(); }));
    ASSERT_TRUE(shown.pressAt(MenuLayer::openIn(top)->body()->rows().first()));
    QLabel *folder = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (QLabel *label : row->findChildren<QLabel *>())
            if (label->text() == folderLine && label->isVisible())
                folder = label;
        return folder != nullptr;
    })) << labelTexts().join("\n").toStdString();
    EXPECT_EQ(row->lines(), told);
    layer->close();
}

// A numbers module's row: the terminal of a program, the line of the numbers it gives, a
// check of its numbers, pressed where it is shown, whose headline counts its two answered
// numbers lines and whose lines fold under it and unfold again.
TEST(SourcesSection, ANumbersModuleIsCheckedAndItsLinesFold)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    HomeWindow shown(home);
    home.chooser().folders.push_back(fixtureModule("python-numbers"));
    QPointer<SettingsPageLayer> layer = openSettingsAt(shown.page, ESettingsSection::sources);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    shown.click(shown.shownIn<PillButton>(frame, "addModuleFromFolder"));
    ModuleRow *row = nullptr;
    const auto shownRow = [&] {
        row = shown.shownIn<ModuleRow>(frame, "module/python-numbers");
        return row && row->checkButton() && !frame->rebuildPending();
    };
    ASSERT_TRUE(spinUntil(shownRow));
    auto *icon = row->findChild<KindIcon *>("moduleKindIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->icon(), AppIcon::terminal);
    EXPECT_TRUE(
        row->lines().contains("Numbers of phrases: demand, difficulty · all countries · up to 50 phrases in a request"))
        << row->lines().join("\n").toStdString();

    ASSERT_TRUE(shown.pressAt(row->checkButton()));
    ASSERT_TRUE(spinUntil([&] {
        if (!shownRow())
            return false;
        auto *fold = row->findChild<FoldLine *>("checkFold");
        return fold && fold->headline().contains(QStringLiteral(" · "));
    }));
    // One sample phrase asked in each of the module's two stores, both answered.
    EXPECT_TRUE(row->findChild<FoldLine *>("checkFold")->headline().startsWith("Check: 2 of 2 · "))
        << row->findChild<FoldLine *>("checkFold")->headline().toStdString();
    const QStringList checkLines = [&] {
        QStringList texts;
        for (QLabel *label : row->findChildren<QLabel *>("checkLine"))
            texts.append(label->text());
        return texts;
    }();
    ASSERT_EQ(checkLines.size(), 2) << checkLines.join("\n").toStdString();
    saveShot(shown.window.grab(), "settings-sources-numbers-checked");

    auto *fold = row->findChild<FoldLine *>("checkFold");
    QWidget *box = row->findChild<QWidget *>("checkLines");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    shown.click(fold);
    EXPECT_TRUE(fold->isFolded());
    EXPECT_FALSE(box->isVisible());
    // The fold holds when the page draws the row anew.
    frame->requestRebuild();
    ASSERT_TRUE(spinUntil(shownRow));
    ASSERT_TRUE(spinUntil([&] { return shownRow() && row->findChild<FoldLine *>("checkFold"); }));
    fold = row->findChild<FoldLine *>("checkFold");
    EXPECT_TRUE(fold->isFolded());
    EXPECT_FALSE(row->findChild<QWidget *>("checkLines")->isVisible());
    shown.click(fold);
    EXPECT_FALSE(fold->isFolded());
    EXPECT_TRUE(row->findChild<QWidget *>("checkLines")->isVisible());
    layer->close();
}
