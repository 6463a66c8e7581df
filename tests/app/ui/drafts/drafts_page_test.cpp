// The drafts page over the real container and a real database file, offscreen: what it
// shows when, and that its keyed pieces stay the same widgets while the values change.

#include "app/core/controllers/settings_controller.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/db/sql_condition.h"
#include "app/core/db/sqlite_session.h"
#include "app/keywords/drafts/draft_rows.h"
#include "app/core/tasks/task_record.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/value_builder.h"
#include "app/ui/drafts/drafts_card_binding.h"
#include "app/ui/drafts/drafts_page.h"
#include "app/ui/drafts/drafts_page_notes.h"
#include "app/ui/drafts/drafts_plan_binding.h"
#include "app/ui/drafts/listing_now_card.h"
#include "app/ui/drafts/plan_table_body.h"
#include "app/ui/drafts/variant_card_text_column.h"
#include "app/ui/drafts/variant_actions.h"
#include "app/ui/drafts/variant_card.h"
#include "app/ui/drafts/variant_field_editor.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme.h"
#include "app/ui/core/theme_scope.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/marks/task_progress_row.h"

#include "tests/app/keywords/drafts/drafts_page_world.h"
#include "tests/app/ui/controls/paint_counter.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/await_task.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <utility>

namespace quorvel {
namespace {

using test::spinUntil;

AppSettings smartAiSettings()
{
    AppSettings settings;
    settings.aiMode = EAiMode::ai;
    AiConnection connection;
    connection.id = QStringLiteral("standin");
    connection.service = EAiService::otherService;
    connection.name = QStringLiteral("Stand-in");
    connection.address = QStringLiteral("http://127.0.0.1:9/v1");
    settings.aiConnections = {connection};
    settings.aiSmart = AiRoleChoice{QStringLiteral("standin"), QStringLiteral("m-1"), EAiEffort::auto_};
    return settings;
}

// Stand-ins for the pieces the page places: labels that say what they were given, and
// count how often each was made.
struct PartCounts
{
    std::map<QString, int> made;
};

template <typename Input>
PartMaker<Input> labelPart(std::shared_ptr<PartCounts> counts, QString kind, std::function<QString(const Input &)> text)
{
    return [counts, kind, text](QWidget *existing, const Input &input, QWidget *parent) -> QWidget * {
        auto *label = static_cast<QLabel *>(existing);
        if (!label) {
            label = new QLabel(parent);
            label->setProperty("part", kind);
            ++counts->made[kind];
        }
        label->setText(text(input));
        return label;
    };
}

DraftsPageParts standInParts(std::shared_ptr<PartCounts> counts)
{
    DraftsPageParts parts;
    const auto plain = [counts](const char *kind) {
        return [counts, kind](QWidget *parent) {
            auto *label = new QLabel(QString::fromLatin1(kind), parent);
            label->setProperty("part", QString::fromLatin1(kind));
            ++counts->made[QString::fromLatin1(kind)];
            return label;
        };
    };
    parts.noSmartAiState = plain("noAi");
    parts.draftsAhead = [plain](QWidget *existing, const DraftsPageController &, QWidget *parent) {
        return existing ? existing : plain("ahead")(parent);
    };
    parts.directionPicker = [plain](std::function<void(std::optional<int>)>, QWidget *parent) {
        return plain("direction")(parent);
    };
    parts.updateDirectionPicker = [](QWidget *picker, const DirectionPickerInput &input) {
        static_cast<QLabel *>(picker)->setText(input.selected ? QString::number(*input.selected) : QStringLiteral("-"));
    };
    parts.listingNowCard = labelPart<ListingCardInput>(counts, QStringLiteral("listingNow"),
                                                       [](const ListingCardInput &in) { return in.listing.name; });
    parts.variantCard =
        labelPart<VariantCardValues>(counts, QStringLiteral("variant"), [](const VariantCardValues &in) {
            return QString::number(in.ordinal) + QLatin1Char(' ') + in.variant.name +
                (in.editing ? QStringLiteral(" editing") : QString()) +
                (in.chosen ? QStringLiteral(" chosen") : QString()) +
                (in.recommended ? QStringLiteral(" recommended") : QString());
        });
    parts.sameVariantLine = labelPart<SameVariantInput>(counts, QStringLiteral("same"), [](const SameVariantInput &in) {
        return in.goalLabel + (in.sameAs ? QString::number(*in.sameAs) : QStringLiteral(" now"));
    });
    parts.droppedVariantCard = labelPart<DroppedVariantInput>(
        counts, QStringLiteral("dropped"), [](const DroppedVariantInput &in) { return in.variant.name; });
    parts.planTable = labelPart<PlanTableInput>(counts, QStringLiteral("plan"), [](const PlanTableInput &in) {
        QStringList ids;
        for (const PlanVariantEntry &entry : in.variants)
            ids << entry.id;
        return ids.join(QLatin1Char(','));
    });
    parts.titledBlock = [counts](const QString &key, QWidget *content, QWidget *parent) {
        auto *block = new QWidget(parent);
        block->setProperty("part", key);
        auto *column = new QVBoxLayout(block);
        column->addWidget(new QLabel);
        column->addWidget(content);
        ++counts->made[QStringLiteral("block")];
        return block;
    };
    parts.updateTitledBlock = [](QWidget *block, const QString &title, PaletteRole) {
        block->findChild<QLabel *>()->setText(title);
    };
    parts.cardGrid = [](QWidget *parent) {
        auto *grid = new QWidget(parent);
        new QVBoxLayout(grid);
        return grid;
    };
    parts.setGridCards = [](QWidget *grid, const QList<QWidget *> &cards) {
        auto *column = static_cast<QVBoxLayout *>(grid->layout());
        // As the real grid: the cards it is given are shown.
        for (int i = 0; i < cards.size(); ++i) {
            column->removeWidget(cards[i]);
            column->insertWidget(i, cards[i]);
            cards[i]->show();
        }
    };
    return parts;
}

// The draft as stored now.
struct DraftsPageStoreProbe
{
    DraftStore &store;
    QString appId;
    QString market;
    ListingDraft stored() const { return *test::awaitTask(store.readSavedDraft(appId, market)); }
};

struct DraftsPageScreen : ::testing::Test
{
    void open(QStringList markets, EAppKind kind = EAppKind::mine, bool smartAi = true, bool withDraft = true,
              const QString &appId = QStringLiteral("app"), bool realCards = false)
    {
        openWorkspace(markets, kind, smartAi, withDraft, appId);
        controller = w.openPage(workspace);
        makePage(realCards);
        settle();
    }
    // The app stored (with the page's draft in its first market), its workspace open on
    // that market; the controller and the page are still to be made.
    void openWorkspace(QStringList markets, EAppKind kind = EAppKind::mine, bool smartAi = true, bool withDraft = true,
                       const QString &appId = QStringLiteral("app"))
    {
        w.container->resolve<SettingsController>().settings().set(smartAi ? smartAiSettings() : defaultSettings());
        app = w.addApp(appId, markets, kind);
        if (withDraft)
            w.save(test::pageDraft(app.id, markets[0]));
        workspace = w.openWorkspace(app);
        workspace->selectMarket(markets[0]);
    }
    // The page over the controller, shown.
    void makePage(bool realCards = false)
    {
        DraftsPageActions actions;
        actions.head.write = [this] { ++writes; };
        actions.head.exportChosen = [this] { ++exports; };
        actions.addOwnVariant = [this] { ++ownAdded; };
        DraftsPageParts parts = standInParts(counts);
        if (realCards)
            addCardParts(parts, controller.get(), {});
        page = std::make_unique<DraftsPage>(controller, std::move(parts), std::move(actions));
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    // Lets the evaluation under way land and the builder's pending rebuild run.
    void settle()
    {
        test::awaitTask(settledDraftEvaluation(controller.get()));
        const int builds = page->builder()->buildCount();
        QCoreApplication::processEvents();
        spinUntil([&] { return page->builder()->buildCount() > builds; }, std::chrono::milliseconds(200));
        QCoreApplication::processEvents();
    }
    QStringList builtKeys() const
    {
        QStringList keys;
        for (const char *key : {"noAi", "head", "direction", "ahead", "notes", "cards", "addOwn", "notBetter",
                                "dropped", "planHeading", "plan"})
            if (page->piece(QString::fromLatin1(key)))
                keys << QString::fromLatin1(key);
        return keys;
    }
    QString pieceText(const QString &key) const
    {
        auto *label = qobject_cast<QLabel *>(page->piece(key));
        return label ? label->text() : QString();
    }
    void TearDown() override
    {
        page.reset();
        if (workspace)
            workspace->dispose();
    }

    test::DraftsPageWorld w;
    std::shared_ptr<PartCounts> counts = std::make_shared<PartCounts>();
    QStringList markets = test::twoMarketsOfOneLanguage();
    TrackedApp app;
    std::shared_ptr<WorkspaceController> workspace;
    std::shared_ptr<DraftsPageController> controller;
    std::unique_ptr<DraftsPage> page;
    int writes = 0;
    int exports = 0;
    int ownAdded = 0;
};

TEST_F(DraftsPageScreen, ShowsWhatItsValuesHoldInTheirOrder)
{
    struct Case
    {
        const char *name;
        EAppKind kind;
        bool smartAi;
        bool withDraft;
        QStringList keys;
    };
    const std::vector<Case> cases = {
        {"no smart AI, even with a draft", EAppKind::mine, false, true, {"noAi"}},
        {"no draft yet", EAppKind::mine, true, false, {"head", "ahead"}},
        {"a draft", EAppKind::mine, true, true, {"head", "notes", "cards", "addOwn", "planHeading", "plan"}},
        {"an idea's draft",
         EAppKind::idea,
         true,
         true,
         {"head", "direction", "notes", "cards", "addOwn", "planHeading", "plan"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        open({markets[0]}, c.kind, c.smartAi, c.withDraft, QStringLiteral("app") + QString::number(++n));
        EXPECT_EQ(builtKeys(), c.keys);
        if (c.withDraft && c.smartAi) {
            // Three AI variants, the first recommended; an app never read has no listing card.
            EXPECT_EQ(pieceText(QStringLiteral("card:v1")).section(QLatin1Char(' '), 0, 0), QStringLiteral("1"));
            EXPECT_FALSE(page->piece(QStringLiteral("listingNow")));
            EXPECT_EQ(pieceText(QStringLiteral("plan")), QStringLiteral("v1,v2,v3"));
        }
    }
}

// Until its first read answers the page does not know whether there is a draft: it shows
// nothing, not the goals still to come, then what the read found (or its error).
TEST_F(DraftsPageScreen, ShowsOnlyItsHeadUntilItsFirstReadHasAnswered)
{
    struct Case
    {
        const char *name;
        std::optional<QString> payload; // the stored row's, when one is stored
        QStringList keys;
        bool errorNotice;
    };
    const std::vector<Case> cases = {
        {"a draft", QString(), {"head", "notes", "cards", "addOwn", "planHeading", "plan"}, false},
        {"no draft", std::nullopt, {"head", "ahead"}, false},
        // Not a draft still to come: the head says it does not read.
        {"a payload that does not read", QStringLiteral("[not a draft"), {"head"}, true},
    };
    LocalDatabase &database = w.container->resolve<LocalDatabase>();
    w.container->resolve<SettingsController>().settings().set(smartAiSettings());
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        *counts = {};
        w.notices.clear();
        app = w.addApp(QStringLiteral("held") + QString::number(++n), {markets[0]});
        if (c.payload) {
            DBProposalItem row = draftRowOf(test::pageDraft(app.id, markets[0]));
            if (!c.payload->isEmpty())
                row.payload = *c.payload;
            database.run([row](SqliteSession &s) { s.upsertRow(row); }).waitForFinished();
        }
        workspace = w.openWorkspace(app);
        workspace->selectMarket(markets[0]);

        // The read of the drafts waits on the database thread until the test lets it go on
        // (the observer, shared, may run once more before its removal reaches that thread).
        struct Hold
        {
            QSemaphore goesOn;
            std::atomic<bool> reading = false;
        };
        const auto hold = std::make_shared<Hold>();
        database.setStatementObserver([hold](const QString &sql) {
            if (sql.startsWith(QStringLiteral("SELECT")) && sql.contains(QStringLiteral("d_b_proposal_items")) &&
                !hold->reading.exchange(true))
                hold->goesOn.acquire();
        });
        bool released = false;
        const auto letGo = [&] {
            if (std::exchange(released, true))
                return;
            hold->goesOn.release();
            database.setStatementObserver({});
        };
        const auto letGoAtLast = qScopeGuard(letGo);
        std::shared_ptr<WorkspaceController> over = workspace;
        controller = w.container->makeWith<DraftsPageController>(over);
        makePage();
        ASSERT_TRUE(spinUntil([&] { return hold->reading.load() && page->builder()->buildCount() > 0; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(controller->hasRead.value());
        EXPECT_EQ(builtKeys(), QStringList{QStringLiteral("head")});
        EXPECT_EQ(counts->made[QStringLiteral("ahead")], 0);

        letGo();
        ASSERT_TRUE(spinUntil([&] { return controller->hasRead.value(); }));
        settle();
        EXPECT_EQ(builtKeys(), c.keys);
        EXPECT_EQ(!w.notices.empty() && w.notices[0].kind == NoticeKind::error, c.errorNotice);
    }
}

// The sha256 of each stored draft row of the app, by its listing key.
std::map<QString, QByteArray> draftRowHashes(LocalDatabase &database, const QString &appId)
{
    std::map<QString, QByteArray> hashes;
    database
        .run([&hashes, appId](SqliteSession &s) {
            for (const DBProposalItem &row :
                 s.selectRows<DBProposalItem>(columnEquals(QStringLiteral("app_id"), appId)))
                hashes[row.listing] = QCryptographicHash::hash(row.payload.toUtf8(), QCryptographicHash::Sha256);
        })
        .waitForFinished();
    return hashes;
}

// The read of the drafts waits on the database thread until the test lets it go on.
struct HeldDraftReads
{
    explicit HeldDraftReads(LocalDatabase &database) : database(database)
    {
        database.setStatementObserver([hold = hold](const QString &sql) {
            if (sql.startsWith(QStringLiteral("SELECT")) && sql.contains(QStringLiteral("d_b_proposal_items")) &&
                !hold->reading.exchange(true))
                hold->goesOn.acquire();
        });
    }
    ~HeldDraftReads() { letGo(); }
    bool reading() const { return hold->reading.load(); }
    void letGo()
    {
        if (std::exchange(released, true))
            return;
        hold->goesOn.release();
        database.setStatementObserver({});
    }

    struct Hold
    {
        QSemaphore goesOn;
        std::atomic<bool> reading = false;
    };
    LocalDatabase &database;
    std::shared_ptr<Hold> hold = std::make_shared<Hold>();
    bool released = false;
};

// A language whose stored row does not read: switched to, the page holds no draft and
// shows none of the language before; its head says why, in the app's language, and
// nothing on the page writes either row.
TEST_F(DraftsPageScreen, ALanguageWhoseDraftDoesNotReadShowsWhyAndWritesNothing)
{
    struct Case
    {
        texts::AppLocale language;
        QString afterLanguage; // the line after the language's name
        QString notice;
    };
    const QString other = test::marketOfAnotherLanguage(markets[0]);
    const std::vector<Case> cases = {
        {texts::AppLocale::en, QStringLiteral(" \u00b7 the stored draft does not read: variants[1].name is not a text"),
         QStringLiteral("The stored draft does not read: variants[1].name is not a text")},
        {texts::AppLocale::ru, QStringLiteral(" \u00b7 сохранённый черновик не читается: variants[1].name — не текст"),
         QStringLiteral("Сохранённый черновик не читается: variants[1].name — не текст")},
    };
    const auto english = qScopeGuard(
        [] { QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en)); });
    LocalDatabase &database = w.container->resolve<LocalDatabase>();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.language));
        TearDown();
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(c.language));
        const QString appId = QStringLiteral("broken") + QString::number(++n);
        // The other language's row, its second variant's name a number.
        DBProposalItem row = draftRowOf(test::pageDraft(appId, other));
        nlohmann::ordered_json payload = nlohmann::ordered_json::parse(row.payload.toStdString());
        payload["variants"][1]["name"] = 7;
        row.payload = QString::fromStdString(payload.dump());
        database.run([row](SqliteSession &s) { s.upsertRow(row); }).waitForFinished();
        open({markets[0], other}, EAppKind::mine, true, true, appId, true);
        ASSERT_TRUE(page->piece(QStringLiteral("card:v1")));
        const std::map<QString, QByteArray> before = draftRowHashes(database, appId);
        ASSERT_EQ(before.size(), 2u);

        workspace->selectMarket(other);
        ASSERT_TRUE(spinUntil([&] { return controller->hasRead.value(); }));
        settle();
        EXPECT_FALSE(controller->draft.value());
        ASSERT_TRUE(controller->readFailure.value());
        EXPECT_EQ(builtKeys(), QStringList{QStringLiteral("head")}) << "no card, no goals to come";
        auto *head = qobject_cast<DraftsPageHead *>(page->piece(QStringLiteral("head")));
        ASSERT_TRUE(head);
        EXPECT_EQ(head->line()->text(), marketLanguageLabel(other) + c.afterLanguage);
        ASSERT_FALSE(w.notices.empty());
        EXPECT_EQ(w.notices.back().text, c.notice);
        EXPECT_FALSE(head->writeButton()->isEnabled()) << "writing would replace a row it cannot read";

        // A change the page is asked for while the row does not read is not made.
        const auto choose = w.container->make<ChooseVariantUseCase>();
        const DraftPageChange chooseFirst = [choose](ListingDraft seen) {
            return (*choose)(std::move(seen), QStringLiteral("v1"));
        };
        EXPECT_FALSE(test::awaitTask(runDraftChange(controller.get(), chooseFirst)));
        EXPECT_EQ(draftRowHashes(database, appId), before);
    }
}

// While the draft of the language switched to is read, the head says so and its writing
// waits, and nothing of the language before shows under the new one.
TEST_F(DraftsPageScreen, WhileALanguagesDraftIsReadTheHeadSaysSoAndWaits)
{
    const QString other = test::marketOfAnotherLanguage(markets[0]);
    w.container->resolve<SettingsController>().settings().set(smartAiSettings());
    app = w.addApp(QStringLiteral("held"), {markets[0], other});
    w.save(test::pageDraft(app.id, markets[0]));
    w.save(test::pageDraft(app.id, other, QStringLiteral("the other language's")));
    workspace = w.openWorkspace(app);
    workspace->selectMarket(markets[0]);
    controller = w.openPage(workspace);
    makePage(true);
    settle();
    auto *head = qobject_cast<DraftsPageHead *>(page->piece(QStringLiteral("head")));
    ASSERT_TRUE(head && page->piece(QStringLiteral("card:v1")));
    const QString firstLine = head->line()->text();

    HeldDraftReads held(w.container->resolve<LocalDatabase>());
    workspace->selectMarket(other);
    ASSERT_TRUE(spinUntil([&] { return held.reading(); }));
    const int builds = page->builder()->buildCount();
    spinUntil([&] { return page->builder()->buildCount() > builds; }, std::chrono::milliseconds(200));
    QCoreApplication::processEvents();
    EXPECT_EQ(head->line()->text(),
              texts::currentTranslations().drafts().reading({.language = marketLanguageLabel(other)}));
    EXPECT_NE(head->line()->text(), firstLine);
    EXPECT_EQ(builtKeys(), QStringList{QStringLiteral("head")}) << "no card of the language before";
    EXPECT_TRUE(head->writeButton()->isVisible());
    EXPECT_FALSE(head->writeButton()->isEnabled());
    EXPECT_FALSE(head->exportButton()->isEnabled());

    held.letGo();
    ASSERT_TRUE(spinUntil([&] { return controller->hasRead.value(); }));
    settle();
    EXPECT_EQ(controller->draft.value()->marketCode, other);
    EXPECT_TRUE(head->line()->text().startsWith(marketLanguageLabel(other))) << head->line()->text().toStdString();
    EXPECT_NE(head->line()->text(),
              texts::currentTranslations().drafts().reading({.language = marketLanguageLabel(other)}));
    EXPECT_TRUE(head->writeButton()->isEnabled());
    EXPECT_TRUE(head->exportButton()->isEnabled());
    EXPECT_TRUE(page->piece(QStringLiteral("card:v1")));
}

TEST_F(DraftsPageScreen, KeepsItsCardsWhileAVariantIsEdited)
{
    open({markets[0]});
    QWidget *first = page->piece(QStringLiteral("card:v1"));
    QWidget *second = page->piece(QStringLiteral("card:v2"));
    ASSERT_TRUE(first && second);
    const int made = counts->made[QStringLiteral("variant")];
    auto *addOwn = qobject_cast<PagePill *>(page->piece(QStringLiteral("addOwn")));
    ASSERT_TRUE(addOwn);
    EXPECT_TRUE(addOwn->isEnabled());

    startVariantEdit(*controller, controller->draft.value()->variants[1]);
    settle();
    for (const QString &name : {QStringLiteral("Habit Tracker Pro"), QStringLiteral("Habit Tracker Pro Max")}) {
        liveEditVariant(*controller, {name, QStringLiteral("Daily"), QStringLiteral("garden"), {}, std::nullopt});
        settle();
        EXPECT_TRUE(
            pieceText(QStringLiteral("card:v2")).startsWith(QStringLiteral("2 ") + name + QStringLiteral(" editing")))
            << pieceText(QStringLiteral("card:v2")).toStdString();
    }
    EXPECT_EQ(page->piece(QStringLiteral("card:v1")), first);
    EXPECT_EQ(page->piece(QStringLiteral("card:v2")), second);
    EXPECT_EQ(counts->made[QStringLiteral("variant")], made);
    // The own variant is added from the listing, not beside an open edit.
    EXPECT_FALSE(addOwn->isEnabled());

    cancelVariantEdit(*controller);
    settle();
    EXPECT_EQ(pieceText(QStringLiteral("card:v2")).section(QLatin1Char(' '), 0, 2), QStringLiteral("2 Habit Tracker"));
    EXPECT_TRUE(addOwn->isEnabled());
    QTest::mouseClick(addOwn, Qt::LeftButton);
    EXPECT_EQ(ownAdded, 1);
}

// Typing that makes another variant a repeat of the edited one, and then not, gives it its
// repeat line and then the card it had, not one made anew.
TEST_F(DraftsPageScreen, AVariantThatRepeatsTheEditForAWhileGetsItsCardBack)
{
    open({markets[0]});
    QPointer<QWidget> third = page->piece(QStringLiteral("card:v3"));
    ASSERT_TRUE(third && third->isVisible());
    const int made = counts->made[QStringLiteral("variant")];
    const DraftVariant second = controller->draft.value()->variants[1];
    startVariantEdit(*controller, second);
    settle();

    liveEditVariant(
        *controller,
        {QStringLiteral("Habit Garden"), QStringLiteral("Habit tracker"), QStringLiteral("planner"), {}, std::nullopt});
    settle();
    ASSERT_TRUE(page->piece(QStringLiteral("repeat:v3"))) << "the third repeats the edited second";
    ASSERT_TRUE(third) << "the card went with its place";
    EXPECT_FALSE(third->isVisible());

    liveEditVariant(*controller, {second.name, second.subtitle, second.keywords, {}, std::nullopt});
    settle();
    EXPECT_FALSE(page->piece(QStringLiteral("repeat:v3")));
    ASSERT_TRUE(third);
    EXPECT_EQ(page->piece(QStringLiteral("card:v3")), third.data());
    EXPECT_TRUE(third->isVisible());
    EXPECT_EQ(counts->made[QStringLiteral("variant")], made);
}

TEST_F(DraftsPageScreen, PutsTheTaskRowInPlaceOfTheWriteButtons)
{
    open(markets);
    auto *head = qobject_cast<DraftsPageHead *>(page->piece(QStringLiteral("head")));
    ASSERT_TRUE(head);
    // Two markets of one language: one listing, no drafting of all languages.
    EXPECT_TRUE(head->writeButton()->isVisible());
    EXPECT_TRUE(head->moreButton()->isVisible());
    EXPECT_FALSE(head->allLanguagesButton()->isVisible());
    EXPECT_FALSE(head->taskRow());
    QTest::mouseClick(head->writeButton(), Qt::LeftButton);
    EXPECT_EQ(writes, 1);

    TaskRecord task;
    task.id = QStringLiteral("draft-1");
    task.kind = ETaskKind::draftListing;
    task.appId = app.id;
    task.markets = {markets[1]};
    controller->activeDraftTask.set(task);
    settle();
    EXPECT_FALSE(head->writeButton()->isVisible());
    EXPECT_FALSE(head->moreButton()->isVisible());
    ASSERT_TRUE(head->taskRow());
    EXPECT_TRUE(head->taskRow()->isVisible());
    EXPECT_TRUE(head->exportButton()->isVisible());
    QWidget *row = head->taskRow();
    controller->activeDraftTask.set(task); // the same task again: the same row
    settle();
    EXPECT_EQ(head->taskRow(), row);

    controller->activeDraftTask.set(std::nullopt);
    settle();
    EXPECT_FALSE(head->taskRow());
    EXPECT_TRUE(head->writeButton()->isVisible());
    QTest::mouseClick(head->exportButton(), Qt::LeftButton);
    EXPECT_EQ(exports, 1);
}

TEST_F(DraftsPageScreen, OffersAllLanguagesForAnAppOfSeveral)
{
    open({markets[0], test::marketOfAnotherLanguage(markets[0])}, EAppKind::mine, true, false);
    auto *head = qobject_cast<DraftsPageHead *>(page->piece(QStringLiteral("head")));
    ASSERT_TRUE(head);
    EXPECT_TRUE(head->allLanguagesButton()->isVisible());
    EXPECT_FALSE(head->moreButton()->isVisible());
    EXPECT_EQ(head->line()->text(),
              texts::currentTranslations().drafts().nothingYet({.language = marketLanguageLabel(markets[0])}));
}

// The real cards: Change opens the editors, typing weighs each keystroke without replacing
// the editor, Save stores the trimmed texts, and choosing marks the stored draft.
TEST_F(DraftsPageScreen, TheCardsEditAndChooseThroughThePage)
{
    open({markets[0]}, EAppKind::mine, true, true, QStringLiteral("app"), true);
    auto *card = qobject_cast<VariantCard *>(page->piece(QStringLiteral("card:v2")));
    ASSERT_TRUE(card);
    QTest::mouseClick(card->actionButton(QStringLiteral("edit")), Qt::LeftButton);
    settle();
    ASSERT_EQ(page->piece(QStringLiteral("card:v2")), card);
    ASSERT_TRUE(card->nameEditor());
    QLineEdit *name = card->nameEditor()->lineEdit();
    ASSERT_TRUE(name);
    QApplication::setActiveWindow(page.get());
    name->setFocus();
    name->end(false);
    const DraftsPageStoreProbe probe{w.container->resolve<DraftStore>(), app.id, markets[0]};
    // "Habit Tracker" (13) past the limit of 30, one keystroke at a time.
    for (const QChar c : QStringLiteral(" for the daily gardens")) {
        QTest::keyClick(name, c.toLatin1());
        settle();
        ASSERT_EQ(card->nameEditor()->lineEdit(), name) << "the editor was replaced";
    }
    EXPECT_EQ(name->text().size(), 35);
    EXPECT_EQ(name->cursorPosition(), 35);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(controller->editedVariant.value()->name, name->text());
    EXPECT_EQ(card->nameEditor()->counter()->palette().color(QPalette::WindowText),
              paletteOf(card).colour(PaletteRole::scoreLow));
    EXPECT_FALSE(card->nameEditor()->findingLines().isEmpty());
    EXPECT_EQ(probe.stored().variants[1].name, QStringLiteral("Habit Tracker")) << "typing stores nothing";

    // Back to 30 with a blank at the end, then Save: the name stored trimmed.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Habit Tracker for the garden  "));
    settle();
    QTest::mouseClick(card->actionButton(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !controller->editedVariant.value(); }));
    EXPECT_EQ(probe.stored().variants[1].name, QStringLiteral("Habit Tracker for the garden"));
    EXPECT_TRUE(probe.stored().variants[1].edited);

    settle();
    auto *first = qobject_cast<VariantCard *>(page->piece(QStringLiteral("card:v1")));
    ASSERT_TRUE(first);
    QTest::mouseClick(first->actionButton(QStringLiteral("choose")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return probe.stored().chosen == QStringLiteral("v1"); }));
    settle();
    EXPECT_TRUE(first->values().chosen);
    QTest::mouseClick(first->actionButton(QStringLiteral("clearChoice")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !probe.stored().chosen; }));
}

// A draft written anew while a variant is edited no longer holds that variant: the edit
// and its typed text stay shown, Save says the variant is gone and keeps it open, and
// Cancel brings back every Change and the own-variant button.
TEST_F(DraftsPageScreen, KeepsAnEditWhenTheDraftIsWrittenAnew)
{
    open({markets[0]}, EAppKind::mine, true, true, QStringLiteral("app"), true);
    auto *card = qobject_cast<VariantCard *>(page->piece(QStringLiteral("card:v2")));
    ASSERT_TRUE(card);
    ASSERT_TRUE(test::clickInWindowOnceShown(card->actionButton(QStringLiteral("edit"))));
    settle();
    ASSERT_TRUE(card->nameEditor());
    QLineEdit *name = card->nameEditor()->lineEdit();
    name->end(false);
    QTest::keyClicks(name, QStringLiteral(" Max"));
    settle();
    auto *addOwn = qobject_cast<PagePill *>(page->piece(QStringLiteral("addOwn")));
    ASSERT_TRUE(addOwn);
    EXPECT_FALSE(addOwn->isEnabled());

    ListingDraft anew = test::pageDraft(app.id, markets[0]);
    for (DraftVariant &variant : anew.variants)
        variant.id = QStringLiteral("new-") + variant.id;
    w.save(anew);
    ASSERT_TRUE(spinUntil([&] { return page->piece(QStringLiteral("card:new-v1")); }));
    settle();
    ASSERT_EQ(page->piece(QStringLiteral("card:v2")), card);
    ASSERT_TRUE(card->nameEditor());
    EXPECT_EQ(card->nameEditor()->lineEdit(), name);
    EXPECT_EQ(name->text(), QStringLiteral("Habit Tracker Max"));
    EXPECT_EQ(card->values().ordinal, 4) << "after the new draft's three";
    for (const char *id : {"new-v1", "new-v2", "new-v3"}) {
        auto *other = qobject_cast<VariantCard *>(page->piece(QStringLiteral("card:") + QString::fromLatin1(id)));
        ASSERT_TRUE(other) << id;
        EXPECT_FALSE(other->actionButton(QStringLiteral("edit"))->isEnabled()) << id;
    }
    EXPECT_FALSE(addOwn->isEnabled());

    // The draft written anew is read and weighed, and the cards take no click while they
    // wait for that read; its figures change the cards' heights and move this one. A click
    // waits for them, and for its button, last on the page now: the user scrolls to it.
    auto *scroll = page->findChild<QScrollArea *>();
    const auto clickOnceTheReadIsShown = [&](PillButton *button) {
        return spinUntil([&] {
                   return controller->hasRead.value() && !controller->isEvaluating() && page->isSettled() &&
                       button->isEnabled();
               }) &&
            test::clickInWindowOnceShown(button, scroll);
    };
    w.notices.clear();
    ASSERT_TRUE(clickOnceTheReadIsShown(card->actionButton(QStringLiteral("save"))));
    ASSERT_TRUE(spinUntil([&] { return !w.notices.empty(); }));
    EXPECT_EQ(w.notices[0].text, texts::currentTranslations().errors().drafts().noVariant());
    EXPECT_EQ(w.notices[0].length, NoticeLength::longTime);
    settle();
    ASSERT_TRUE(controller->editedVariant.value());
    EXPECT_EQ(name->text(), QStringLiteral("Habit Tracker Max")) << "a failed save loses nothing typed";

    // The failed save reads the draft again: the cancel waits for that read as the save did.
    ASSERT_TRUE(clickOnceTheReadIsShown(card->actionButton(QStringLiteral("cancel"))));
    ASSERT_TRUE(spinUntil([&] { return !page->piece(QStringLiteral("card:v2")); }));
    settle();
    for (const char *id : {"new-v1", "new-v2", "new-v3"}) {
        auto *other = qobject_cast<VariantCard *>(page->piece(QStringLiteral("card:") + QString::fromLatin1(id)));
        ASSERT_TRUE(other) << id;
        EXPECT_TRUE(other->actionButton(QStringLiteral("edit"))->isEnabled()) << id;
    }
    EXPECT_TRUE(addOwn->isEnabled());
}

// Notes what each variant card held when it was first painted, by its key.
class FirstCardPaints : public QObject
{
public:
    FirstCardPaints() { QCoreApplication::instance()->installEventFilter(this); }
    ~FirstCardPaints() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::map<QString, VariantCardValues> values;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto *card = qobject_cast<VariantCard *>(watched); card && !values.count(card->objectName()))
                values.emplace(card->objectName(), card->values());
        return false;
    }
};

// The tab makes the page with its controller and shows it: its first frame with the
// cards comes before any weighing, even where the weighing would have ended by then, and
// the evaluation follows it.
TEST_F(DraftsPageScreen, PaintsItsFirstCardsBeforeItWeighsThem)
{
    openWorkspace({markets[0]});

    FirstCardPaints paints;
    std::shared_ptr<WorkspaceController> over = workspace;
    controller = w.container->makeWith<DraftsPageController>(over);
    DraftsPageParts parts = standInParts(counts);
    addCardParts(parts, controller.get(), {});
    page = std::make_unique<DraftsPage>(controller, std::move(parts), DraftsPageActions{});
    page->resize(1280, 800);
    ASSERT_TRUE(spinUntil([&] { return controller->hasRead.value() && controller->draft.value(); }));
    // Any weighing started by now ends, and its result is delivered, before the first frame.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20'000));
    QCoreApplication::sendPostedEvents();
    page->show();
    const QStringList keys{QStringLiteral("card:v1"), QStringLiteral("card:v2"), QStringLiteral("card:v3")};
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(keys.begin(), keys.end(), [&](const QString &key) { return paints.values.count(key); });
    }));
    for (const QString &key : keys)
        EXPECT_FALSE(paints.values[key].assessment) << key.toStdString() << " was painted after its weighing";

    ASSERT_TRUE(spinUntil([&] { return !controller->isEvaluating() && controller->evaluation.value(); }))
        << "the evaluation follows the first frame";
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(keys.begin(), keys.end(), [&](const QString &key) {
            auto *card = qobject_cast<VariantCard *>(page->piece(key));
            return card && card->values().assessment;
        });
    })) << "and reaches the cards";
}

// The page holds its cards' evaluation back only for a frame that shows its read: where
// none comes after its read (the page hidden by then, or the read changing nothing it
// shows), the evaluation still runs and arrives.
TEST_F(DraftsPageScreen, WeighsItsCardsWhereNoFrameShowsItsRead)
{
    struct Case
    {
        const char *name;
        bool smartAi;
        bool hiddenBeforeTheRead;
    };
    const std::vector<Case> cases = {
        {"hidden before its read arrives", true, true},
        {"a read that changes nothing it shows", false, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        openWorkspace({markets[0]}, EAppKind::mine, c.smartAi, true, QStringLiteral("unseen") + QString::number(++n));
        HeldDraftReads reads(w.container->resolve<LocalDatabase>());
        std::shared_ptr<WorkspaceController> over = workspace;
        controller = w.container->makeWith<DraftsPageController>(over);
        page = std::make_unique<DraftsPage>(controller, standInParts(counts), DraftsPageActions{});
        test::PaintCounter frames(page->findChild<QScrollArea *>()->widget());
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(spinUntil([&] { return reads.reading() && frames.paints > 0; })) << "a frame before the read";
        if (c.hiddenBeforeTheRead)
            page->hide();
        reads.letGo();
        ASSERT_TRUE(spinUntil([&] { return controller->hasRead.value() && controller->draft.value(); }));
        EXPECT_TRUE(spinUntil([&] { return !controller->isEvaluating() && controller->evaluation.value(); }))
            << "the evaluation waits for a frame that never comes";
    }
}

StoreListing listingNow(const QString &appId, const QString &market)
{
    StoreListing listing;
    listing.appId = appId;
    listing.marketCode = market;
    listing.name = QStringLiteral("Habit Garden");
    listing.subtitle = QStringLiteral("Daily planner");
    listing.keywords = QStringLiteral("streak,goals");
    listing.readAt = QDateTime(QDate(2026, 12, 19), QTime(9, 0), Qt::UTC);
    return listing;
}

// The pending bar of the piece, mapped to the page; empty without one shown.
QRect pendingBarIn(QWidget *page, QWidget *piece)
{
    QWidget *pending = piece ? piece->findChild<QWidget *>(QStringLiteral("evaluationPending")) : nullptr;
    QWidget *bar = pending ? pending->findChild<SkeletonBar *>() : nullptr;
    if (!bar || !bar->isVisible())
        return {};
    return QRect(bar->mapTo(page, QPoint()), bar->size());
}

// Every pixel of the rect the one colour.
bool uniform(const QImage &image, const QRect &rect)
{
    const QRgb first = image.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// While the cards' evaluation is held back the page shows them at once, each with a
// muted bar where its figures go and no figure; once it arrives the figures take their
// place. Dark and light.
TEST_F(DraftsPageScreen, ShowsItsCardsPendingUntilTheirEvaluationArrives)
{
    int n = 0;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        TearDown();
        openWorkspace({markets[0]}, EAppKind::mine, true, true, QStringLiteral("pending") + QString::number(++n));
        test::awaitTask(w.container->resolve<ListingsStore>().saveListing(listingNow(app.id, markets[0])));

        FirstCardPaints paints;
        std::shared_ptr<WorkspaceController> over = workspace;
        controller = w.container->makeWith<DraftsPageController>(over);
        // The test's own hold: the evaluation waits until the test lets it go.
        controller->holdEvaluations();
        DraftsPageParts parts = standInParts(counts);
        addPlanParts(parts);
        addCardParts(parts, controller.get(), {});
        page = std::make_unique<DraftsPage>(controller, std::move(parts), DraftsPageActions{});
        ThemeScope::install(page.get(), buildAppTheme(dark, false));
        // Tall enough to show every card whole, with its figures and without.
        page->resize(1280, 1600);
        page->show();
        const QStringList keys{QStringLiteral("card:v1"), QStringLiteral("card:v2"), QStringLiteral("card:v3")};
        ASSERT_TRUE(spinUntil([&] {
            return std::all_of(keys.begin(), keys.end(), [&](const QString &key) { return paints.values.count(key); });
        })) << "every card painted while the evaluation waits";
        // Turns enough for the page to let its own hold go after its first frame.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_TRUE(controller->isEvaluating());
        ASSERT_FALSE(controller->evaluation.value());
        QCoreApplication::sendPostedEvents();

        QWidget *now = page->piece(QStringLiteral("listingNow"));
        ASSERT_TRUE(now && now->isVisible());
        const QImage pending = page->grab().toImage();
        for (const QString &key : QStringList{QStringLiteral("listingNow")} + keys) {
            SCOPED_TRACE(key.toStdString());
            QWidget *card = page->piece(key);
            ASSERT_TRUE(card && card->isVisible());
            const QRect bar = pendingBarIn(page.get(), card);
            ASSERT_FALSE(bar.isEmpty()) << "a pending bar where the figures go";
            EXPECT_TRUE(QRect(card->mapTo(page.get(), QPoint()), card->size()).contains(bar));
            EXPECT_TRUE(uniform(pending, bar.adjusted(2, 2, -2, -2))) << "painted as one muted bar";
            // Beside the bar the card's own background: the bar stands out of it.
            EXPECT_NE(pending.pixel(bar.center()), pending.pixel(bar.right() + 12, bar.center().y()));
            EXPECT_TRUE(card->findChildren<CardTextColumn *>(QStringLiteral("variantSummary")).isEmpty())
                << "no figure before the evaluation";
        }
        ASSERT_TRUE(now->findChild<ListingNowCard *>());
        EXPECT_FALSE(now->findChild<ListingNowCard *>()->coverageText());
        // The plan table's chance and marks of each phrase: a bar each, not a dash that
        // would say the phrase is held by none.
        auto *plan = page->piece(QStringLiteral("plan"))->findChild<PlanTableBody *>();
        ASSERT_TRUE(plan && plan->isVisible() && plan->rowCount() == 2);
        const auto inPage = [&](const QRect &rect) {
            return QRect(plan->mapTo(page.get(), rect.topLeft()), rect.size());
        };
        const auto planCells = [&](int row) {
            QList<QRect> cells{inPage(plan->chanceRect(row))};
            for (int i = 0; i < 4; ++i) // the listing now's and the three variants'
                cells << inPage(plan->markRect(row, i));
            return cells;
        };
        QSet<QRgb> barColours;
        for (int row = 0; row < 2; ++row) {
            const QList<QRect> cells = planCells(row);
            for (int i = 0; i < cells.size(); ++i) {
                // The chance's bar stands at the right of its cell, a mark's in the middle.
                const int x = i == 0 ? cells[i].right() - 13 : cells[i].center().x();
                const QRgb bar = pending.pixel(x, cells[i].center().y());
                EXPECT_NE(bar, pending.pixel(x, cells[i].top() + 2)) << "a bar across row " << row << ", cell " << i;
                barColours.insert(bar);
            }
        }
        EXPECT_EQ(barColours.size(), 1) << "all of one muted colour";

        controller->releaseEvaluations();
        ASSERT_TRUE(spinUntil([&] {
            return !controller->isEvaluating() && page->isSettled() &&
                std::none_of(keys.begin(), keys.end(), [&](const QString &key) {
                    return page->piece(key)->findChild<QWidget *>(QStringLiteral("evaluationPending"));
                });
        })) << "the figures replace the bars";
        // The taller cards laid out: the pill below them stands below the last.
        const auto bottomOf = [&](const QString &key) {
            QWidget *piece = page->piece(key);
            return piece->mapTo(page.get(), QPoint(0, piece->height())).y();
        };
        ASSERT_TRUE(spinUntil([&] {
            QWidget *addOwn = page->piece(QStringLiteral("addOwn"));
            return addOwn && addOwn->mapTo(page.get(), QPoint()).y() >= bottomOf(keys.back());
        }));
        const QImage evaluated = page->grab().toImage();
        auto *nowCard = page->piece(QStringLiteral("listingNow"))->findChild<ListingNowCard *>();
        ASSERT_TRUE(nowCard && nowCard->coverageText());
        EXPECT_TRUE(nowCard->coverageText()->isVisible());
        EXPECT_TRUE(pendingBarIn(page.get(), nowCard).isEmpty());
        for (int row = 0; row < 2; ++row) {
            const QRect chance = inPage(plan->chanceRect(row));
            EXPECT_FALSE(uniform(evaluated, chance)) << "the chance of row " << row << " painted";
        }
        for (const QString &key : keys) {
            SCOPED_TRACE(key.toStdString());
            auto *card = qobject_cast<VariantCard *>(page->piece(key));
            ASSERT_TRUE(card && card->values().assessment);
            auto *summary = card->findChild<CardTextColumn *>(QStringLiteral("variantSummary"));
            ASSERT_TRUE(summary && summary->isVisible());
            ASSERT_TRUE(summary->entry(QStringLiteral("coverageLine")));
            EXPECT_FALSE(uniform(evaluated, QRect(summary->mapTo(page.get(), QPoint()), summary->size())))
                << "its figures painted";
        }
    }
}

// The page's draft with `count` variants, v1 to v<count>, each its own name.
ListingDraft longDraft(const QString &appId, const QString &market, int count)
{
    ListingDraft draft = test::pageDraft(appId, market);
    const DraftVariant first = draft.variants.front();
    draft.variants.clear();
    for (int i = 1; i <= count; ++i) {
        DraftVariant variant = first;
        variant.id = QStringLiteral("v%1").arg(i);
        variant.goal = EDraftGoal(i % 4);
        variant.name = QStringLiteral("Habit Garden %1").arg(i);
        draft.variants.push_back(variant);
    }
    return draft;
}

// The variant cards the page shows, in their order, with the values each was given.
std::vector<VariantCardValues> shownCardValues(DraftsPage &page)
{
    std::vector<VariantCardValues> values;
    QLayout *grid = page.piece(QStringLiteral("cards"))->layout();
    for (int i = 0; i < grid->count(); ++i)
        if (auto *card = qobject_cast<VariantCard *>(grid->itemAt(i)->widget()); card && card->isVisible())
            values.push_back(card->values());
    return values;
}

bool waitSettled(DraftsPage &page)
{
    QSignalSpy settled(&page, &DraftsPage::settled);
    return page.isSettled() || settled.wait(20'000);
}

constexpr int longDraftVariants = 30;

// The page with real cards over a stored draft of many variants, shown at the size: its
// first build runs as it is shown.
struct LongDraftPage : DraftsPageScreen
{
    void SetUp() override
    {
        w.container->resolve<SettingsController>().settings().set(smartAiSettings());
        app = w.addApp(QStringLiteral("app"), {markets[0]});
        w.save(longDraft(app.id, markets[0], longDraftVariants));
        workspace = w.openWorkspace(app);
        workspace->selectMarket(markets[0]);
        controller = w.openPage(workspace);
    }
    std::unique_ptr<DraftsPage> showPage(std::shared_ptr<DraftsPageController> over, QSize size, bool realGrid = false)
    {
        DraftsPageParts parts = standInParts(counts);
        if (realGrid)
            addPlanParts(parts);
        addCardParts(parts, over.get(), {});
        auto shown = std::make_unique<DraftsPage>(over, std::move(parts), DraftsPageActions{});
        shown->resize(size);
        shown->show();
        return shown;
    }
    const QString last = QStringLiteral("card:v%1").arg(longDraftVariants);
};

// The first screen's cards come with the first build, the rest on later turns; the page
// ends as one tall enough to make every card with its first build.
TEST_F(LongDraftPage, CardsBelowTheFirstScreenComeLaterAndEndAsAWholeBuild)
{
    page = showPage(controller, QSize(1280, 800));
    ASSERT_TRUE(page->piece(QStringLiteral("card:v1")));
    EXPECT_TRUE(page->piece(QStringLiteral("cards"))->isVisible()) << "shown with the build, for its first frame";
    EXPECT_FALSE(page->isSettled());
    EXPECT_FALSE(page->piece(last)) << "the last card waits for a later turn";
    for (const char *below : {"addOwn", "planHeading", "plan"})
        EXPECT_FALSE(page->piece(QString::fromLatin1(below))) << below << " waits for a later turn";
    ASSERT_TRUE(waitSettled(*page));
    ASSERT_TRUE(page->piece(last));
    EXPECT_TRUE(page->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^place:"))).isEmpty())
        << "no stand-in is left";

    std::unique_ptr<DraftsPage> whole = showPage(w.openPage(workspace), QSize(1280, 30'000));
    ASSERT_TRUE(whole->piece(last));
    EXPECT_TRUE(whole->isSettled());
    // The pieces a build adds show on the next turn; posted events only, no timer.
    QCoreApplication::sendPostedEvents();
    const std::vector<VariantCardValues> shown = shownCardValues(*page);
    ASSERT_EQ(shown.size(), size_t(longDraftVariants));
    EXPECT_TRUE(shown == shownCardValues(*whole)) << "the same cards in the same order with the same values";
    for (int i = 0; i < longDraftVariants; ++i)
        EXPECT_EQ(shown[size_t(i)].ordinal, i + 1);
    // The pieces below the cards as the whole build has them, below the last card.
    const auto plan = [](DraftsPage &shownPage) {
        return qobject_cast<QLabel *>(shownPage.piece(QStringLiteral("plan")));
    };
    ASSERT_TRUE(plan(*page) && plan(*whole));
    EXPECT_EQ(plan(*page)->text(), plan(*whole)->text());
    auto *heading = qobject_cast<QLabel *>(page->piece(QStringLiteral("planHeading")));
    auto *wholeHeading = qobject_cast<QLabel *>(whole->piece(QStringLiteral("planHeading")));
    ASSERT_TRUE(heading && wholeHeading);
    EXPECT_EQ(heading->text(), wholeHeading->text());
    auto *addOwn = qobject_cast<PagePill *>(page->piece(QStringLiteral("addOwn")));
    ASSERT_TRUE(addOwn);
    EXPECT_TRUE(addOwn->isEnabled());
    const auto topIn = [&](QWidget *piece) { return piece->mapTo(page.get(), QPoint()).y(); };
    EXPECT_GT(topIn(addOwn), topIn(page->piece(last)));
    EXPECT_GT(topIn(plan(*page)), topIn(addOwn));
}

// Notes the widths each card is laid out at, by its key.
class CardWidthWatch : public QObject
{
public:
    CardWidthWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~CardWidthWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::map<QString, QList<int>> widths;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched->objectName().startsWith(QLatin1String("card:")))
            widths[watched->objectName()].append(static_cast<QResizeEvent *>(event)->size().width());
        return false;
    }
};

// The scroll bar a long draft needs is shown and the grid sized before the first screen's
// cards are measured: each of them is laid out once, at the width it shows at.
TEST_F(LongDraftPage, LaysTheFirstScreensCardsOutAtTheOneWidthTheyShowAt)
{
    CardWidthWatch watch;
    page = showPage(controller, QSize(1280, 800), true);
    QStringList firstScreen;
    for (int i = 1; i <= longDraftVariants; ++i)
        if (page->piece(QStringLiteral("card:v%1").arg(i)))
            firstScreen << QStringLiteral("card:v%1").arg(i);
    ASSERT_GE(firstScreen.size(), 3) << "a row of cards with the first build";
    ASSERT_TRUE(waitSettled(*page));
    QCoreApplication::sendPostedEvents();
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("draftsScroll"));
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    for (const QString &key : firstScreen) {
        QWidget *card = page->piece(key);
        EXPECT_EQ(watch.widths[key], QList<int>{card->width()}) << key.toStdString();
        EXPECT_LT(card->width(), (scroll->viewport()->width() - 48) / 3 + 1) << key.toStdString() << " three a row";
    }
}

// New values for every card (a draft task started) reach the cards in view with the
// build and the made cards out of view on later turns; the page settles as a whole build.
TEST_F(LongDraftPage, NewValuesReachCardsOutOfViewOnLaterTurns)
{
    page = showPage(controller, QSize(1280, 800));
    ASSERT_TRUE(waitSettled(*page));
    QCoreApplication::sendPostedEvents();
    const auto cardAt = [&](const QString &key) { return qobject_cast<VariantCard *>(page->piece(key)); };
    ASSERT_TRUE(cardAt(QStringLiteral("card:v1")) && cardAt(last));
    ASSERT_FALSE(cardAt(last)->values().busy);

    TaskRecord task;
    task.id = QStringLiteral("draft-1");
    task.kind = ETaskKind::draftListing;
    task.appId = app.id;
    task.markets = {markets[0]};
    const int builds = page->builder()->buildCount();
    controller->activeDraftTask.set(task);
    // The rebuild is posted; posted events only, no timer.
    for (int i = 0; i < 3 && page->builder()->buildCount() == builds; ++i)
        QCoreApplication::sendPostedEvents();
    ASSERT_GT(page->builder()->buildCount(), builds);
    EXPECT_TRUE(cardAt(QStringLiteral("card:v1"))->values().busy) << "the card in view takes them at once";
    EXPECT_FALSE(cardAt(last)->values().busy) << "the card far below waits for a later turn";
    EXPECT_FALSE(page->isSettled());

    ASSERT_TRUE(waitSettled(*page));
    QWidget *lastCard = page->piece(last);
    std::unique_ptr<DraftsPage> whole = showPage(w.openPage(workspace), QSize(1280, 30'000));
    whole->controller().activeDraftTask.set(task);
    ASSERT_TRUE(spinUntil([&] {
        auto *card = qobject_cast<VariantCard *>(whole->piece(last));
        return card && card->values().busy;
    }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(page->piece(last), lastCard) << "brought up to date in place";
    EXPECT_TRUE(shownCardValues(*page) == shownCardValues(*whole)) << "the same values as a whole build's";
}

// An evaluation that arrives reaches even the cards in view on a later turn, in timed
// slices, so the turn it lands in stays short; the page settles as a whole build.
TEST_F(LongDraftPage, AnArrivingEvaluationReachesCardsInViewOnALaterTurn)
{
    page = showPage(controller, QSize(1280, 800));
    ASSERT_TRUE(waitSettled(*page));
    ASSERT_TRUE(spinUntil([&] { return controller->evaluation.value().has_value(); }));
    ASSERT_TRUE(waitSettled(*page));
    QCoreApplication::sendPostedEvents();
    const auto cardAt = [&](const QString &key) { return qobject_cast<VariantCard *>(page->piece(key)); };
    QWidget *first = cardAt(QStringLiteral("card:v1"));
    ASSERT_TRUE(first);

    DraftEvaluation evaluation = *controller->evaluation.value();
    const QString recommended =
        evaluation.recommendedId == QLatin1String("v1") ? QStringLiteral("v2") : QStringLiteral("v1");
    evaluation.recommendedId = recommended;
    const int builds = page->builder()->buildCount();
    controller->evaluation.set(evaluation);
    // The rebuild is posted; posted events only, no timer.
    for (int i = 0; i < 3 && page->builder()->buildCount() == builds; ++i)
        QCoreApplication::sendPostedEvents();
    ASSERT_GT(page->builder()->buildCount(), builds);
    ASSERT_TRUE(cardAt(QStringLiteral("card:") + recommended));
    EXPECT_FALSE(cardAt(QStringLiteral("card:") + recommended)->values().recommended) << "not with the build";
    EXPECT_FALSE(page->isSettled());

    ASSERT_TRUE(waitSettled(*page));
    EXPECT_TRUE(cardAt(QStringLiteral("card:") + recommended)->values().recommended);
    EXPECT_EQ(page->piece(QStringLiteral("card:v1")), first) << "brought up to date in place";
    std::unique_ptr<DraftsPage> whole = showPage(w.openPage(workspace), QSize(1280, 30'000));
    ASSERT_TRUE(spinUntil([&] { return whole->controller().evaluation.value().has_value(); }));
    whole->controller().evaluation.set(evaluation);
    ASSERT_TRUE(spinUntil([&] {
        auto *card = qobject_cast<VariantCard *>(whole->piece(QStringLiteral("card:") + recommended));
        return card && card->values().recommended && whole->isSettled();
    }));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(shownCardValues(*page) == shownCardValues(*whole)) << "the same values as a whole build's";
}

// A card still to be made is made at once when the page scrolls to it, or when its
// variant is edited; typing in it keeps its editor.
TEST_F(LongDraftPage, ALaterCardIsMadeWhenScrolledToOrEdited)
{
    page = showPage(controller, QSize(1280, 800));
    ASSERT_FALSE(page->piece(last));
    const QString late = QStringLiteral("card:v%1").arg(longDraftVariants - 8);
    ASSERT_FALSE(page->piece(late));
    // Laid out (posted events only, no timer), the stand-ins stand where their cards will.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("draftsScroll"));
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QWidget *shown = page->piece(last);
    ASSERT_TRUE(shown) << "made as it scrolled into view, before the next turn";
    EXPECT_FALSE(page->piece(late)) << "far above the view";

    startVariantEdit(*controller, controller->draft.value()->variants[longDraftVariants - 9]);
    ASSERT_TRUE(spinUntil([&] { return page->piece(late); }));
    auto *card = qobject_cast<VariantCard *>(page->piece(late));
    ASSERT_TRUE(card && card->nameEditor());
    QLineEdit *name = card->nameEditor()->lineEdit();
    QApplication::setActiveWindow(page.get());
    name->setFocus();
    name->end(false);
    for (const QChar c : QStringLiteral(" Max")) {
        QTest::keyClick(name, c.toLatin1());
        settle();
        ASSERT_EQ(page->piece(late), card) << "the card was replaced";
        ASSERT_EQ(card->nameEditor()->lineEdit(), name) << "the editor was replaced";
    }
    ASSERT_TRUE(waitSettled(*page));
    EXPECT_EQ(page->piece(late), card);
    EXPECT_EQ(name->text(), QStringLiteral("Habit Garden %1 Max").arg(longDraftVariants - 8));
    EXPECT_EQ(name->cursorPosition(), name->text().size());
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(controller->editedVariant.value()->name, name->text());
}

} // namespace
} // namespace quorvel
