// The chat panel as a new user meets it, over the real chat store on a SQLite file and the
// real AI gateway asking a stand-in service on loopback: the welcome, a click on an example,
// the thinking row, the read shown while it runs, the answer with its folded reads and its
// cards; applying, rejecting and a confirmation before a removal, read back by sqlite3.
#include "app/ai/chat/answer_run.h"
#include "app/ai/chat/chat_queries.h"
#include "app/ai/chat/chat_readiness.h"
#include "app/ai/chat/listing_preview.h"
#include "app/ai/chat/proposal_apply.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/core/controllers/chat_controller.h"
#include "app/core/services/core_holders.h"
#include "app/core/tasks/cancel_token.h"
#include "app/sources/calls/wait_clock.h"
#include "app/ui/chat/answer_markdown.h"
#include "app/ui/chat/chat_composer.h"
#include "app/ui/chat/chat_feed.h"
#include "app/ui/chat/chat_look.h"
#include "app/ui/chat/chat_panel.h"
#include "app/ui/chat/composer_field.h"
#include "app/ui/chat/composer_controls.h"
#include "app/ui/chat/proposal_card.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/round_icon_button.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/shared/translation_provider.h"
#include "tests/app/ai/clients/ai_standin.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QTest>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

// The answer is dumped to a string and set as the message's content, so it is JSON inside JSON:
// whoever reads the reply has to parse the content a second time.
AiStandIn::Reply modelSays(const Json &answer)
{
    return AiStandIn::json(Json{{"choices", Json::array({{{"message", {{"content", answer.dump()}}}}})}});
}

// Builds one entry of a round's "proposals" array. The entry's position in that array is the index
// under which Screen::card() later finds its card.
Json proposal(const char *action, Json arguments, const char *why)
{
    return Json{{"action", action}, {"arguments", std::move(arguments)}, {"why", why}};
}

// The chat's world: the store, the stand-in as the Smart role, actions that record what
// ran (a read waits at its gate), one App Store app.
struct PanelWorld
{
    // The order of these members carries meaning: the database file lies inside home, the store
    // works on the database and the gateway reads the settings. Destruction runs the other way, so
    // the home goes last.
    ScopedHome home;
    LocalDatabase database{home.filePath(QStringLiteral("db.sqlite"))};
    ChatStore store{database};
    AiStandIn ai;
    AppSettings settings;
    // The gateway gets a function and not a copy of the settings, so it sees what the constructor
    // fills in after this member has been built.
    AiGateway gateway{[this] { return settings; }, nullptr};
    QStringList ran;
    // A keywords_list read waits for this timer's timeout. It stays stopped until a test starts
    // it, which holds the chat in its "reading" state for as long as the test wants to look at it.
    QTimer readGate;
    ScreenContextHolder screenContext;
    std::unique_ptr<ChatController> chat;
    QStringList errors;

    // The defaults give a chat that is ready to answer. EAiMode::manual or an empty model gives
    // one of the two states in which the panel shows a notice in place of the field.
    explicit PanelWorld(EAiMode mode = EAiMode::ai, const QString &model = QStringLiteral("m1"))
    {
        readGate.setSingleShot(true);
        AiConnection connection;
        // This id must equal the one in the aiSmart choice below; that match leads the role to the
        // local service.
        connection.id = QStringLiteral("main");
        connection.service = EAiService::otherService;
        connection.name = QStringLiteral("Stand-in");
        connection.address = ai.address();
        connection.context = 16384;
        settings.aiMode = mode;
        settings.aiConnections = {connection};
        settings.aiSmart = AiRoleChoice{QStringLiteral("main"), model, EAiEffort::auto_};

        // The parameters are taken by value because this is a coroutine: its frame keeps its own
        // copies while a read waits at the gate, where a reference could outlive what it refers
        // to.
        auto runAction = [this](QString name, Json arguments, ActionCallContext) -> QCoro::Task<Json> {
            // Answered before the line that logs to ran, so the check a listing card makes by
            // itself does not change the counts the tests take from ran.
            if (name == QLatin1String("listing_check"))
                co_return Json{
                    {"violations", {{{"code", "nameTooLong"}, {"text", "The name is longer than 30 characters."}}}},
                    {"warnings", {{{"code", "repeated"}, {"text", "A word stands twice."}}}}};
            // A log line is the action's name, a blank and its arguments as JSON, so filter() with
            // a name counts the calls of that action.
            ran << name + QLatin1Char(' ') + QString::fromStdString(arguments.dump());
            if (name == QLatin1String("keywords_list"))
                co_await qCoro(&readGate, &QTimer::timeout);
            // Whatever is not listing_check ends here, the gated read included. The "1 added" in
            // the footer of an applied card comes from this result.
            co_return Json{{"added", 1}};
        };
        auto calls = std::make_shared<ChatCalls>();
        calls->addUserMessage = AddUserMessageUseCase{&store};
        calls->deleteChat = DeleteChatUseCase{&store};
        calls->listChats = ListChatsUseCase{&store};
        calls->loadChat = ChatWithMessagesUseCase{&store};
        calls->rejectProposal = RejectChatProposalUseCase{&store};
        // The connection is bound to context, so Qt drops it when context is destroyed and changed
        // is not called after that.
        calls->watchChanges = [this](QObject *context, std::function<void()> changed) {
            auto *stream = new ChatChangeStream(store, context);
            QObject::connect(stream, &ChatChangeStream::chatsChanged, context, [changed] { changed(); });
        };
        // Builds new AnswerServices for each answer over the same store, gateway and action log.
        // paidModules gives an empty list, so no action counts as needing a paid module.
        calls->answer = [this, runAction](QString chatId, ChatMode mode, std::shared_ptr<CancelToken> cancel,
                                          std::function<void(AnswerProgress)> progress) {
            AnswerServices s;
            s.store = &store;
            s.ask = [this](AiRequest request, std::shared_ptr<CancelToken> token) {
                return askAi(gateway, std::move(request), std::move(token));
            };
            s.runAction = runAction;
            s.paidModules = [](QString, Json) { return QStringList{}; };
            return answerChat(s, std::move(chatId), mode, std::move(cancel), std::move(progress));
        };
        calls->applyProposal =
            [this, runAction](QString id,
                              ActionCallContext::Progress progress) -> QCoro::Task<std::optional<ChatProposal>> {
            // The use case is a local of this coroutine. Awaiting it here, and not returning its
            // task, keeps it alive until the proposal has been applied.
            const ApplyChatProposalUseCase apply{&store, runAction};
            co_return co_await apply(std::move(id), std::move(progress));
        };
        // Hands on the same runAction, so the lines under a listing card come from the
        // listing_check branch above.
        calls->checkProposedListing = [runAction](Json arguments) {
            return previewOfListingProposal(runAction, std::move(arguments));
        };
        calls->readiness = [this] { return computeChatReadiness(settings); };
        // The hints of the two switches show these figures shortened: 12400 as "12.4K tokens" on
        // the expert switch and 3100 as "3.1K tokens" on the tools switch.
        calls->modeCost = [] { return ModeCost{12400, 3100}; };
        // The proposals and reads name the app only as "a1"; this list is what turns the id into
        // "Fitness Pro" in the texts on screen. Its store, the App Store, is the one whose name
        // limit of 30 a test meets.
        calls->listApps = []() -> QCoro::Task<std::vector<TrackedApp>> {
            TrackedApp app;
            app.id = QStringLiteral("a1");
            app.name = QStringLiteral("Fitness Pro");
            app.store = EStore::appStore;
            co_return std::vector<TrackedApp>{app};
        };
        ChatController::Services services;
        // Notices to the user are gathered here, so a test can require none or an exact number of
        // them.
        services.showError = [this](const QString &text) { errors << text; };
        services.calls = calls;
        services.screenContext = &screenContext;
        chat = std::make_unique<ChatController>(std::move(services));
        chat->setChatPanelOpen(true);
    }
    // The database runs its work in order: once a last read is back, the reads the
    // controller started have ended too, before the file goes.
    ~PanelWorld()
    {
        // The controller goes first, while the store and the gateway its calls point to still
        // exist.
        chat.reset();
        awaitTask(store.listChats());
        // The predicate never holds, so this simply runs the event loop for 20 ms and lets what is
        // still queued be delivered.
        spinUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    // Goes to the database file through the sqlite3 shell and not through ChatStore, so a check
    // sees what was really written there. Some tests also use it to spoil a row or add a trigger.
    QString sql(const QString &query) { return sqliteShell(database.filePath(), query); }
};

struct Screen
{
    ThemedWindow window;
    ChatPanel *panel = nullptr;
    QStringList settingsOpened;

    Screen(ChatController *chat, bool dark) : window(dark, false)
    {
        ChatPanelActions actions;
        actions.openAiSettings = [this](QWidget *) { settingsOpened << QStringLiteral("ai"); };
        // The panel is made inside the language's provider, as the frame makes it.
        auto *provider = new texts::TranslationProvider(window.widget());
        QWidget *holder = nullptr;
        // The builder runs inside setContentBuilder and fills holder there; the layout and the
        // panel made next need it set.
        provider->setContentBuilder([&holder](const texts::Translations &) { return holder = new QWidget; });
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        panel = new ChatPanel(chat, actions, holder);
        column->addWidget(panel);
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
    }
    bool show() { return window.show(QSize(420, 860)); }
    template <typename W>
    W *find(const QString &name) const
    {
        return panel->findChild<W *>(name);
    }
    // Null until an assistant message is laid out. It looks the view up again on each call, so a
    // view that was replaced in the meantime is not held on to.
    AssistantMessageView *answer() const { return panel->findChild<AssistantMessageView *>(); }
    // Gives null while there is no answer or too few cards, so a test can wait for card(3) and
    // know that the three before it are there as well. The index must not be negative.
    ProposalCard *card(int index) const
    {
        const auto *view = answer();
        return view && index < view->cards().size() ? view->cards()[index] : nullptr;
    }
    void click(QWidget *widget)
    {
        // ASSERT leaves only this helper: with a null widget the failure is recorded and the
        // calling test goes on.
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
};

} // namespace

TEST(ChatPanel, ANewUserAsksReadsTheAnswerAndAppliesOnlyWhatTheyPress)
{
    PanelWorld w;
    // The first round has a read and no reply, so the run has to perform the read and ask the
    // model again.
    const Json round1 = {{"reads", Json::array({{{"action", "keywords_list"}, {"arguments", {{"app", "a1"}}}}})},
                         {"reply", ""},
                         {"proposals", Json::array()}};
    // The second round asks for no reads, which ends the run. Its proposals become card 0 (star),
    // 1 (hide), 2 (remove) and 3 (listing_save), whose name of 31 letters is one over the limit.
    const Json round2 = {
        {"reads", Json::array()},
        {"reply", "**Fitness Pro** holds 3 keywords. <script>alert(1)</script>"},
        {"proposals",
         Json::array(
             {proposal("keywords_star", {{"app", "a1"}, {"keywords", {{{"keyword", "run"}, {"market", "us"}}}}},
                       "It ranks well."),
              proposal("keywords_hide", {{"app", "a1"}, {"keywords", {{{"keyword", "x"}, {"market", "us"}}}}},
                       "Noise."),
              proposal("keywords_remove", {{"app", "a1"}, {"keywords", {{{"keyword", "old"}, {"market", "us"}}}}},
                       "No one searches it."),
              proposal("listing_save", {{"app", "a1"}, {"market", "us"}, {"name", std::string(31, 'A')}},
                       "A longer name.")})}};
    // Counts the requests: the first gets round1 and those after it get round2.
    std::size_t asked = 0;
    w.ai.setScenario([&](const AiStandIn::Request &) { return modelSays(asked++ == 0 ? round1 : round2); });

    Screen screen(w.chat.get(), true);
    ASSERT_TRUE(screen.show());
    ASSERT_TRUE(spinUntil([&] { return screen.panel->findChild<ChatWelcome *>() != nullptr; }));
    ChatWelcome *welcome = screen.panel->findChild<ChatWelcome *>();
    ASSERT_EQ(welcome->examples().size(), 3);
    screen.click(welcome->examples()[0]);

    // The thinking row, then the read while it runs, then the answer.
    ASSERT_TRUE(spinUntil([&] { return screen.find<ThinkingRow>(QStringLiteral("thinking")) != nullptr; }));
    // Once the read is in the log it is waiting at the gate, so the state with a running read can
    // be examined without a race.
    ASSERT_TRUE(spinUntil([&] { return w.ran.filter(QStringLiteral("keywords_list")).size() == 1; }));
    // The row is looked up on each turn because its note changes after it first appears and the
    // row itself may have been replaced.
    ASSERT_TRUE(spinUntil([&] {
        auto *row = screen.find<ThinkingRow>(QStringLiteral("thinking"));
        return row && row->noteText() == QStringLiteral("Reading: Keywords · Fitness Pro");
    }));
    ComposerBox *box = screen.panel->composer()->box();
    ASSERT_TRUE(box);
    // While an answer runs, the stop button takes the place of the send button.
    EXPECT_TRUE(box->stopButton()->isVisible());
    EXPECT_FALSE(box->sendButton()->isVisible());
    // Fires on the next turn of the event loop and lets the read finish; the second round follows.
    // Card 3 is the last proposal, so waiting for it waits for the whole answer.
    w.readGate.start(0);
    ASSERT_TRUE(spinUntil([&] { return screen.card(3) != nullptr; }));
    EXPECT_EQ(screen.find<ThinkingRow>(QStringLiteral("thinking")), nullptr);
    EXPECT_EQ(screen.panel->header()->shownTitle(), QStringLiteral("How is the app that is open doing?"));

    // The owner's bubble on the selected fill; the answer's markup is text.
    auto *bubble = screen.panel->findChild<OwnerMessageBubble *>();
    ASSERT_TRUE(bubble);
    // Scrolled up by the user, the feed stays where the bubble shows.
    ASSERT_TRUE(spinUntil([&] { return screen.panel->feed()->verticalScrollBar()->maximum() > 100; }));
    screen.panel->feed()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_FALSE(screen.panel->feed()->followsBottom());
    screen.panel->feed()->ensureWidgetVisible(bubble->bubble());
    QApplication::processEvents();
    // The probe lies 5 px in from the left edge at half the height, in the bubble's padding and
    // clear of its text. The fill may be translucent, so the expected colour is the fill laid over
    // the background.
    const QRgb bubbleFill = screen.window.pixelOf(bubble->bubble(), QPointF(5, bubble->bubble()->height() / 2.0));
    EXPECT_TRUE(nearColour(bubbleFill, over(paletteSelectedFill(bubble).rgba(), paletteBackground(bubble).rgba()), 3))
        << colourText(bubbleFill).toStdString();
    EXPECT_TRUE(screen.answer()->answer()->toPlainText().contains(QStringLiteral("<script>alert(1)</script>")));

    // The reads fold open.
    ReadsSection *reads = screen.answer()->reads();
    ASSERT_TRUE(reads);
    EXPECT_FALSE(reads->isUnfolded());
    screen.click(reads->header());
    ASSERT_TRUE(reads->isUnfolded());
    ASSERT_EQ(reads->lines().size(), 1);
    EXPECT_EQ(reads->lines()[0]->text(), QStringLiteral("Keywords · Fitness Pro"));

    // Nothing ran of the proposals by itself: the apps and the one read.
    EXPECT_EQ(w.ran.size(), 2);
    EXPECT_EQ(w.sql("SELECT group_concat(state) FROM d_b_chat_proposal_items ORDER BY position"),
              QStringLiteral("proposed,proposed,proposed,proposed"));

    // Applied: its outcome line; a second press runs nothing twice.
    ProposalCard *star = screen.card(0);
    PillButton *apply = star->applyButton();
    ASSERT_TRUE(apply);
    screen.click(apply);
    // Pressed again at once, without waiting for the card to change. The single keywords_star in
    // the log shows that the second press started nothing.
    apply->click();
    // The card is fetched again on each turn and not read through star, because the feed may
    // rebuild its cards when the proposal's state changes.
    ASSERT_TRUE(spinUntil([&] { return screen.card(0)->footerText() == QStringLiteral("Applied · 1 added"); }));
    EXPECT_EQ(w.ran.filter(QStringLiteral("keywords_star")).size(), 1);
    EXPECT_EQ(w.sql("SELECT state FROM d_b_chat_proposal_items WHERE action_name = 'keywords_star'"),
              QStringLiteral("applied"));
    EXPECT_EQ(screen.card(0)->applyButton(), nullptr);

    // Rejected: drawn faded, Apply still offered.
    screen.click(screen.card(1)->rejectButton());
    // Applying and rejecting finish some time after the press, so the test waits for the card's
    // own state before it looks at the database.
    ASSERT_TRUE(spinUntil([&] { return screen.card(1)->proposal().state == EChatProposalState::rejected; }));
    EXPECT_DOUBLE_EQ(screen.card(1)->opacity(), 0.65);
    EXPECT_TRUE(screen.card(1)->applyButton());
    EXPECT_EQ(w.sql("SELECT state FROM d_b_chat_proposal_items WHERE action_name = 'keywords_hide'"),
              QStringLiteral("rejected"));

    // A removal asks first; Cancel changes nothing.
    ProposalCard *remove = screen.card(2);
    EXPECT_TRUE(remove->badgeTexts().contains(QStringLiteral("removes data")));
    screen.click(remove->applyButton());
    // The press on Apply only opens the dialog; the action would run after its confirm button.
    ASSERT_TRUE(spinUntil([&] { return DialogLayer::openIn(screen.panel) != nullptr; }));
    DialogLayer *dialog = DialogLayer::openIn(screen.panel);
    EXPECT_EQ(dialog->dialog()->title(), QStringLiteral("Remove keywords?"));
    auto *cancel = dialog->findChild<PillButton *>(QStringLiteral("cancelButton"));
    screen.click(cancel);
    ASSERT_TRUE(spinUntil([&] { return DialogLayer::openIn(screen.panel) == nullptr; }));
    // Nothing can be waited for when nothing should happen. These 50 ms give a removal started in
    // spite of Cancel the time to show up in the log.
    spinUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(w.ran.filter(QStringLiteral("keywords_remove")).size(), 0);
    EXPECT_EQ(w.sql("SELECT state FROM d_b_chat_proposal_items WHERE action_name = 'keywords_remove'"),
              QStringLiteral("proposed"));

    // The App Store name of 31 characters is over its 30.
    auto *nameLabel = screen.card(3)->findChild<ChatText *>(QStringLiteral("argLabel/name"));
    ASSERT_TRUE(nameLabel);
    EXPECT_TRUE(nameLabel->text().endsWith(QStringLiteral(" 31/30"))) << nameLabel->text().toStdString();
    // A colour role is a palette function, so its address is compared and not a colour; the check
    // holds in the dark and the light theme alike.
    EXPECT_EQ(nameLabel->colourRole(), &paletteScoreLow);
    // Its store rules' check: the violation first, then the warning.
    ASSERT_TRUE(spinUntil([&] { return !screen.card(3)->checkLines().isEmpty(); }));
    EXPECT_EQ(screen.card(3)->checkLines(),
              (QStringList{QStringLiteral("Store rules: 1 violation · 1 warning"),
                           QStringLiteral("The name is longer than 30 characters."),
                           QStringLiteral("A word stands twice.")}));
    EXPECT_TRUE(screen.card(0)->checkLines().isEmpty()); // only a listing is checked

    // The composer's border shows the focus.
    box->field()->setFocus();
    ASSERT_TRUE(spinUntil([&] { return box->field()->hasFocus(); }));
    QApplication::processEvents();
    // Half a pixel below the top edge lies the border, 3.5 px below it the fill. The point is the
    // middle of the width, away from the rounded corners.
    const QRgb focused = screen.window.pixelOf(box, QPointF(box->width() / 2.0, 0.5));
    const QRgb inside = screen.window.pixelOf(box, QPointF(box->width() / 2.0, 3.5));
    EXPECT_TRUE(nearColour(inside, over(paletteFill(box).rgba(), paletteBackground(box).rgba()), 3))
        << colourText(inside).toStdString();
    EXPECT_FALSE(nearColour(focused, inside, 8)) << colourText(focused).toStdString();
    box->field()->clearFocus();
    ASSERT_TRUE(spinUntil([&] { return !box->field()->hasFocus(); }));
    QApplication::processEvents();
    // Without the focus the edge loses the strong border.
    const QRgb unfocused = screen.window.pixelOf(box, QPointF(box->width() / 2.0, 0.5));
    EXPECT_FALSE(nearColour(unfocused, focused, 8)) << colourText(unfocused).toStdString();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
}

TEST(ChatPanel, AFailedAnswerShowsInTheFeedAndRetryAsksAgain)
{
    PanelWorld w;
    std::size_t asked = 0;
    // The first ask fails with 400 and later ones succeed. Had the gateway repeated the 400 by
    // itself, the second ask would have answered and no failure would be shown.
    w.ai.setScenario([&](const AiStandIn::Request &) {
        return asked++ == 0
            ? AiStandIn::json(Json{{"error", {{"message", "no such model"}}}}, 400)
            : modelSays(Json{{"reads", Json::array()}, {"reply", "Here."}, {"proposals", Json::array()}});
    });
    Screen screen(w.chat.get(), false);
    ASSERT_TRUE(screen.show());
    ComposerBox *box = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (box = screen.panel->composer()->box()) != nullptr; }));
    box->field()->setFocus();
    // Three blanks count as nothing to send: Return leaves them in the field and the send button
    // stays disabled.
    QTest::keyClicks(box->field(), QStringLiteral("   "));
    QTest::keyClick(box->field(), Qt::Key_Return);
    EXPECT_EQ(box->field()->toPlainText(), QStringLiteral("   ")); // blank: nothing goes
    EXPECT_FALSE(box->sendButton()->isEnabled());
    // Without this the question would be typed after the three blanks.
    box->field()->clear();
    QTest::keyClicks(box->field(), QStringLiteral("Why?"));
    QTest::keyClick(box->field(), Qt::Key_Return);
    // The field empties as soon as the question is sent, before any answer is back.
    EXPECT_TRUE(box->field()->toPlainText().isEmpty());
    ASSERT_TRUE(spinUntil([&] { return screen.panel->findChild<FailureMessageView *>() != nullptr; }));
    auto *failure = screen.panel->findChild<FailureMessageView *>();
    EXPECT_EQ(failure->text()->colourRole(), &paletteScoreLow);
    NoAnswerRow *row = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (row = screen.panel->findChild<NoAnswerRow *>()) != nullptr; }));
    // A click on a disabled button does nothing, so the test waits until Retry can be pressed.
    ASSERT_TRUE(spinUntil([&] { return row->retryButton()->isEnabled(); }));
    screen.click(row->retryButton());
    ASSERT_TRUE(spinUntil([&] { return screen.answer() != nullptr; }));
    // The failure stays in the chat as a message of its own, and Retry adds the answer without
    // storing the question a second time.
    EXPECT_EQ(w.sql("SELECT group_concat(role) FROM d_b_chat_message_items ORDER BY position"),
              QStringLiteral("user,failure,assistant"));
}

TEST(ChatPanel, WithTheAiOffTheNoticeLeadsToTheSettings)
{
    PanelWorld w(EAiMode::manual);
    Screen screen(w.chat.get(), true);
    ASSERT_TRUE(screen.show());
    ChatNotReadyNotice *notice = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (notice = screen.panel->findChild<ChatNotReadyNotice *>()) != nullptr; }));
    EXPECT_EQ(notice->title(), QStringLiteral("The AI is off"));
    // Without a usable AI there is no field to type in and, below, no example to click, so a
    // question cannot be started from either place.
    EXPECT_EQ(screen.panel->composer()->box(), nullptr);
    ChatWelcome *welcome = screen.panel->findChild<ChatWelcome *>();
    ASSERT_TRUE(welcome);
    EXPECT_TRUE(welcome->examples().isEmpty());
    screen.click(notice->settingsButton());
    EXPECT_EQ(screen.settingsOpened, QStringList{QStringLiteral("ai")});
}

// A Smart role whose connection names no model: the chat says so and leads to the
// settings, and nothing is sent that would come back as no answer.
TEST(ChatPanel, WithNoModelChosenTheNoticeSaysSoAndLeadsToTheSettings)
{
    // The AI is on and its connection exists; only the model's name is empty. This reaches a later
    // reason for not being ready than the switched-off mode does.
    PanelWorld w(EAiMode::ai, QString());
    Screen screen(w.chat.get(), false);
    ASSERT_TRUE(screen.show());
    ChatNotReadyNotice *notice = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (notice = screen.panel->findChild<ChatNotReadyNotice *>()) != nullptr; }));
    EXPECT_EQ(notice->title(), QStringLiteral("No model chosen"));
    EXPECT_EQ(notice->note(), QStringLiteral("Choose a model for the role “Smart”: Settings → AI."));
    EXPECT_EQ(screen.panel->composer()->box(), nullptr) << "no field to ask in";
    QWidget *button = notice->settingsButton();
    ASSERT_TRUE(button && button->isVisible());
    // The button's rectangle in the panel's coordinates, which both the containment check and the
    // picture taken below use.
    const QRect place(button->mapTo(screen.panel, QPoint(0, 0)), button->size());
    EXPECT_TRUE(screen.panel->rect().contains(place)) << "the button lies inside the panel";
    // The button is drawn where it lies: its label's ink differs from the ground beside it.
    const QImage shot = screen.panel->grab().toImage();
    // The ground is read 2 px left of the button. The scan then runs along the button's middle
    // row, 4 px in from either end to leave its edges out, and stops at the first pixel that
    // differs by more than 24.
    const QRgb ground = shot.pixel(place.left() - 2, place.center().y());
    bool ink = false;
    for (int x = place.left() + 4; x < place.right() - 4 && !ink; ++x)
        ink = !nearColour(shot.pixel(x, place.center().y()), ground, 24);
    EXPECT_TRUE(ink) << "nothing drawn on the button";
    clickInWindow(button);
    EXPECT_EQ(screen.settingsOpened, QStringList{QStringLiteral("ai")});
    // The service got no request at all, neither from opening the panel nor from the click.
    EXPECT_TRUE(w.ai.requests().isEmpty());
}

TEST(ChatPanel, TheToolsSwitchChangesWhatTheChipSays)
{
    PanelWorld w;
    Screen screen(w.chat.get(), true);
    ASSERT_TRUE(screen.show());
    ComposerBox *box = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (box = screen.panel->composer()->box()) != nullptr; }));
    // With the tools on, the chip shows the open eye. Switching them off changes the icon and the
    // wording of its hint, while the part that names the screen, "all apps", stays.
    EXPECT_EQ(box->chip()->eye(), AppIcon::eye);
    EXPECT_EQ(box->chip()->hint()->text(), QStringLiteral("The AI sees: all apps"));
    screen.click(box->toolsSwitch());
    ASSERT_TRUE(spinUntil([&] { return !box->chip()->withData(); }));
    EXPECT_EQ(box->chip()->eye(), AppIcon::hidden);
    EXPECT_EQ(box->chip()->hint()->text(), QStringLiteral("The AI sees only: all apps — not the data of Quorvel"));
    EXPECT_FALSE(box->toolsSwitch()->isOn());
    EXPECT_EQ(box->toolsSwitch()->iconColour(), paletteMuted(box));
}

TEST(ChatPanel, TheSwitcherOpensAnotherChatAndAConfirmedDeleteLeavesNoRow)
{
    PanelWorld w;
    // Without a chat id the use case makes a new chat for the message; the message it returns
    // carries that chat's id.
    const ChatMessage older =
        awaitTask(AddUserMessageUseCase{&w.store}(std::nullopt, QStringLiteral("Older question"), Json::object()));
    const ChatMessage newer =
        awaitTask(AddUserMessageUseCase{&w.store}(std::nullopt, QStringLiteral("Newer question"), Json::object()));
    w.chat->openChat(newer.chatId);
    Screen screen(w.chat.get(), true);
    ASSERT_TRUE(screen.show());
    // The header names the chat by its first question, which also tells the test that the chat has
    // loaded.
    ASSERT_TRUE(spinUntil([&] { return screen.panel->header()->shownTitle() == QStringLiteral("Newer question"); }));
    EXPECT_TRUE(screen.panel->header()->newChatButton()->isEnabled());

    screen.click(screen.panel->header()->pickerButton());
    ChatPickerLayer *picker = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (picker = screen.panel->window()->findChild<ChatPickerLayer *>()) != nullptr; }));
    // A new chat first, then the other chat (the open one is not listed).
    QList<ChatListRow *> rows = picker->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->objectName(), QStringLiteral("chatPickerNew"));
    EXPECT_EQ(rows[1]->objectName(), QStringLiteral("chatRow/") + older.chatId);
    EXPECT_TRUE(picker->menu()->findChild<QWidget *>(QStringLiteral("chatAge/0")));

    // The pointer over the row trades its time for the delete button.
    QTest::mouseMove(rows[1], rows[1]->rect().center());
    // The enter event is sent directly, so the row's hover does not depend on the platform
    // delivering one to the test's window.
    QEnterEvent enter(rows[1]->rect().center(), rows[1]->rect().center(),
                      rows[1]->mapToGlobal(rows[1]->rect().center()));
    QApplication::sendEvent(rows[1], &enter);
    ASSERT_TRUE(rows[1]->deleteButton()->isVisible());
    EXPECT_FALSE(rows[1]->timeLabel()->isVisible());
    screen.click(rows[1]->deleteButton());
    DialogLayer *dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = DialogLayer::openIn(screen.panel)) != nullptr; }));
    EXPECT_EQ(dialog->dialog()->title(), QStringLiteral("Delete the chat “Older question”?"));
    screen.click(dialog->findChild<PillButton *>(QStringLiteral("confirmButton")));
    // The delete is done in the background, so the file is asked again until the row is gone.
    ASSERT_TRUE(spinUntil([&] {
        return w.sql("SELECT COUNT(*) FROM d_b_chat_items WHERE id = '" + older.chatId + "'") == QStringLiteral("0");
    }));
    // Deleting a chat takes its messages along, and the chat that is open stays open.
    EXPECT_EQ(w.sql("SELECT COUNT(*) FROM d_b_chat_message_items WHERE chat_id = '" + older.chatId + "'"),
              QStringLiteral("0"));
    EXPECT_EQ(w.chat->openChatId.value(), newer.chatId);

    // A new chat: the welcome, the plus button off.
    screen.click(screen.panel->header()->newChatButton());
    ASSERT_TRUE(spinUntil([&] { return screen.panel->findChild<ChatWelcome *>() != nullptr; }));
    EXPECT_EQ(screen.panel->header()->shownTitle(), QStringLiteral("New chat"));
    // With a new chat already shown there is nothing for the button to do.
    EXPECT_FALSE(screen.panel->header()->newChatButton()->isEnabled());
}

TEST(ChatPanel, ALongChatShowsItsNewestPageAndTheEarlierOnesOnTheWayUp)
{
    PanelWorld w;
    const ChatMessage first =
        awaitTask(AddUserMessageUseCase{&w.store}(std::nullopt, QStringLiteral("Question 0"), Json::object()));
    // Two full pages and ten more messages, so the feed takes three steps: pageSize, twice
    // pageSize, then total with a last page of only ten.
    const int total = ChatFeed::pageSize * 2 + 10;
    // Starts at 1 because "Question 0" is the first of the total. Odd numbers are answers and even
    // ones questions; each write is awaited, which keeps the stored order that of the numbers.
    for (int i = 1; i < total; ++i)
        awaitTask(w.store.storeChatMessage(first.chatId, QStringLiteral("m%1").arg(i),
                                           i % 2 ? EChatRole::assistant : EChatRole::user,
                                           QStringLiteral("Message %1").arg(i), Json::object(), {},
                                           ChatMode{true, true}, {}, std::nullopt, QDateTime::currentDateTime()));
    w.chat->openChat(first.chatId);
    Screen screen(w.chat.get(), true);
    ASSERT_TRUE(screen.show());
    ChatFeed *feed = screen.panel->feed();
    // Counts the message views that exist in the panel, questions and answers together, whether or
    // not they are scrolled into view.
    auto laidOut = [&] {
        return screen.panel->findChildren<OwnerMessageBubble *>().size() +
            screen.panel->findChildren<AssistantMessageView *>().size();
    };
    ASSERT_TRUE(spinUntil([&] { return laidOut() == ChatFeed::pageSize; }));
    // A chat opens at its newest message, so the bar must reach its maximum before the test
    // scrolls up.
    ASSERT_TRUE(spinUntil([&] { return feed->verticalScrollBar()->value() == feed->verticalScrollBar()->maximum(); }));
    // Up to the top: the page before comes in, what was on screen stays in place.
    feed->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_TRUE(spinUntil([&] { return laidOut() == 2 * ChatFeed::pageSize; })) << laidOut();
    // The bar was at 0. The page put in above pushes the old content down, and the feed moves the
    // bar by as much to keep that content in place, so the value has to rise.
    EXPECT_TRUE(spinUntil([&] { return feed->verticalScrollBar()->value() > 0; }));
    feed->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_TRUE(spinUntil([&] { return laidOut() == total; }));
}

TEST(ChatPanel, BadStoredOrUnwritableMessagesAreANoticeAndLoseNothing)
{
    PanelWorld w;
    const ChatMessage broken =
        awaitTask(AddUserMessageUseCase{&w.store}(std::nullopt, QStringLiteral("Broken one"), Json::object()));
    const ChatMessage fine =
        awaitTask(AddUserMessageUseCase{&w.store}(std::nullopt, QStringLiteral("Fine one"), Json::object()));
    // "[1]" parses as JSON but is an array, and a payload has to be an object. The change is made
    // in the file behind the store's back.
    w.sql("UPDATE d_b_chat_message_items SET payload = '[1]' WHERE chat_id = '" + broken.chatId + "'");
    Screen screen(w.chat.get(), true);
    ASSERT_TRUE(screen.show());

    // The chat that does not read is one notice; the other chat opens.
    w.chat->openChat(broken.chatId);
    // Waits for at least one notice, then requires exactly one, so a notice shown twice fails here
    // and not later.
    ASSERT_TRUE(spinUntil([&] { return w.errors.size() >= 1; }, std::chrono::seconds(5)));
    ASSERT_EQ(w.errors.size(), 1) << w.errors.join('\n').toStdString();
    EXPECT_TRUE(w.errors[0].contains(QStringLiteral("not a JSON object"))) << w.errors[0].toStdString();
    w.chat->openChat(fine.chatId);
    ASSERT_TRUE(spinUntil([&] { return screen.panel->findChild<OwnerMessageBubble *>() != nullptr; }));

    // A write that fails: one notice, nothing written, the typed text back in the field.
    w.sql("CREATE TRIGGER refuse BEFORE INSERT ON d_b_chat_message_items BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    ComposerBox *box = screen.panel->composer()->box();
    ASSERT_TRUE(box);
    box->field()->setFocus();
    // An emoji outside the basic plane, an ampersand, markup and right-to-left letters: the text
    // must come back the same from the field, the database and the bubble.
    const QString typed = QStringLiteral("Emoji 🏃 & <b>bold</b> עברית");
    box->field()->setPlainText(typed);
    QTest::keyClick(box->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return w.errors.size() == 2; }));
    EXPECT_TRUE(w.errors[1].contains(QStringLiteral("disk full")));
    // Sending empties the field, so the text is there again only because the failed write gave it
    // back.
    ASSERT_TRUE(spinUntil([&] { return box->field()->toPlainText() == typed; }));
    // The one row is the question stored at the start.
    EXPECT_EQ(w.sql("SELECT COUNT(*) FROM d_b_chat_message_items WHERE chat_id = '" + fine.chatId + "'"),
              QStringLiteral("1"));

    // Written again, the text is stored and shown as typed.
    w.sql("DROP TRIGGER refuse");
    // The service holds the request open, so no answer is added and the user's message stays the
    // last one, which the query for the highest position relies on.
    w.ai.setScenario([](const AiStandIn::Request &) { return AiStandIn::Reply{.hold = true}; });
    // Nothing is typed again: the text that came back to the field is what gets sent.
    QTest::keyClick(box->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return screen.panel->findChildren<OwnerMessageBubble *>().size() == 2; }));
    EXPECT_EQ(w.sql("SELECT content FROM d_b_chat_message_items WHERE chat_id = '" + fine.chatId +
                    "' ORDER BY position DESC LIMIT 1"),
              typed);
    auto *shown = screen.panel->findChildren<OwnerMessageBubble *>().last()->findChild<ChatText *>(
        QStringLiteral("chatBubbleText"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(), typed);
    // Ends the held answer before the world is taken down.
    w.chat->stopChatAnswer();
}

// The owner's own question can be selected by dragging over it, as a pointer does: first
// over the text, then pressed and drawn across it.
TEST(ChatPanel, AQuestionsTextSelectsByADragAcrossIt)
{
    PanelWorld w;
    const ChatMessage question = awaitTask(
        AddUserMessageUseCase{&w.store}(std::nullopt, QStringLiteral("Which keywords moved up?"), Json::object()));
    w.chat->openChat(question.chatId);
    Screen screen(w.chat.get(), true);
    ASSERT_TRUE(screen.show());
    ChatText *text = nullptr;
    // The text must be visible and wider than 20 px; before the layout is done a drag would have
    // no distance to cover.
    ASSERT_TRUE(spinUntil([&] {
        auto *bubble = screen.panel->findChild<OwnerMessageBubble *>();
        text = bubble ? bubble->findChild<ChatText *>(QStringLiteral("chatBubbleText")) : nullptr;
        return text && text->isVisible() && text->width() > 20;
    }));
    // The feed may still move its messages as the chat's other parts come in; a drag that
    // met the text on its way is made again, as the user would.
    const auto dragAcross = [&] {
        // Layout requests still in the queue are carried out now, so the points computed next fit
        // where the text will really be.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWindow *window = text->window()->windowHandle();
        const int middle = text->height() / 2;
        // From 1 px inside the left edge to 1 px inside the right edge at half the height, in the
        // window's coordinates, so that the first and the last letter are both covered.
        const QPoint from = windowPointOf(text, QPoint(1, middle));
        const QPoint to = windowPointOf(text, QPoint(text->width() - 1, middle));
        QTest::mouseMove(window, from);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        // Moves in steps of 8 px, as a drag gives many moves and not one jump. The loop can stop
        // short: from 10 to 100 its last step is 98, so the exact end is sent after it.
        for (int x = from.x(); x <= to.x(); x += 8)
            QTest::mouseMove(window, QPoint(x, from.y()));
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        return text->selectedText() == QStringLiteral("Which keywords moved up?");
    };
    // The drag is itself the condition: it is repeated until the whole question is selected or the
    // time is up, and the check after it then prints what was selected.
    spinUntil(dragAcross);
    EXPECT_EQ(text->selectedText(), QStringLiteral("Which keywords moved up?"));
}

TEST(ChatPanel, AnAppliedCardListsTheTasksItStartedWhileTheyRun)
{
    PanelWorld w;
    const ChatMessage question =
        awaitTask(AddUserMessageUseCase{&w.store}(std::nullopt, QStringLiteral("Scan it"), Json::object()));
    ChatProposal applied;
    applied.id = QStringLiteral("p1");
    applied.chatId = question.chatId;
    // Must be the id under which the message is stored below; that ties the proposal to its
    // answer.
    applied.messageId = QStringLiteral("a1");
    applied.actionName = QStringLiteral("scan_run");
    applied.arguments = Json{{"app", "a1"}};
    applied.state = EChatProposalState::applied;
    // The result is kept as JSON text. It has both a task and an "added" count, and the footer
    // names the task's text and not "3 added".
    applied.result = QStringLiteral(R"({"tasks": [{"id": "t1", "text": "Scan of 3 keywords"}], "added": 3})");
    applied.updatedAt = QDateTime::currentDateTime();
    awaitTask(w.store.storeChatMessage(question.chatId, QStringLiteral("a1"), EChatRole::assistant, "Started.", {}, {},
                                       ChatMode{true, true}, {applied}, std::nullopt, applied.updatedAt));
    TaskRecord task;
    // The same id as in the proposal's result, which is how the card finds the running task among
    // the controller's tasks.
    task.id = QStringLiteral("t1");
    task.kind = ETaskKind::scan;
    task.appId = QStringLiteral("a1");
    task.app = QStringLiteral("Fitness Pro");
    task.markets = {QStringLiteral("us")};
    task.state = ETaskState::running;
    // The tasks are set before the chat opens, so the card has its task line when it is first
    // seen.
    w.chat->tasks.set({task});
    w.chat->openChat(question.chatId);
    Screen screen(w.chat.get(), false);
    ASSERT_TRUE(screen.show());
    ASSERT_TRUE(spinUntil([&] { return screen.card(0) != nullptr; }));
    EXPECT_EQ(screen.card(0)->footerText(), QStringLiteral("Applied · Scan of 3 keywords"));
    EXPECT_EQ(screen.card(0)->findChildren<ChatText *>(QStringLiteral("taskLine")).size(), 1);
    task.state = ETaskState::done;
    w.chat->tasks.set({task});
    ASSERT_TRUE(spinUntil([&] {
        const auto lines = screen.card(0)->findChildren<ChatText *>(QStringLiteral("taskLine"));
        // none_of also holds for an empty list, so the line may be hidden or removed once the task
        // is done.
        return std::none_of(lines.begin(), lines.end(), [](ChatText *line) { return line->isVisible(); });
    }));
}

// A busy service and one that never answers: the failure the gateway names is stored and
// shown in the feed, and Retry asks again. The time-out runs on the manual clock.
TEST(ChatPanel, ABusyServiceAndATimeOutShowTheirFailureAndRetryAnswers)
{
    const struct
    {
        const char *name;
        AiStandIn::Reply first;
        const char *says;
        // 2 for the 503, the first ask and the gateway's one retry; 1 for the time-out, which is
        // not repeated.
        int asks; // before Retry: the gateway asks a busy service once more
    } cases[] = {
        {"503", AiStandIn::json(Json{{"error", {{"message", "overloaded"}}}}, 503),
         "Stand-in is temporarily unavailable. Repeat a little later.", 2},
        {"time-out", AiStandIn::Reply{.hold = true}, "Stopped after 5 minutes without an answer.", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<ManualWaitClock>(1'000'000);
        // Returns the clock that was in place, kept to be put back after the case.
        const std::shared_ptr<WaitClock> previous = setWaitClock(clock);
        {
            // The world lives in a block of its own, so it is taken down while the manual clock is
            // still set.
            PanelWorld w;
            // The service fails every ask, the gateway's own retries too, until Retry.
            bool failing = true;
            const AiStandIn::Reply first = c.first;
            // failing is captured by reference and switched off just before Retry, so the service
            // keeps failing however often the gateway asks by itself.
            w.ai.setScenario([&failing, first](const AiStandIn::Request &) {
                return failing
                    ? first
                    : modelSays(Json{{"reads", Json::array()}, {"reply", "Here."}, {"proposals", Json::array()}});
            });
            Screen screen(w.chat.get(), true);
            ASSERT_TRUE(screen.show());
            ComposerBox *box = nullptr;
            ASSERT_TRUE(spinUntil([&] { return (box = screen.panel->composer()->box()) != nullptr; }));
            box->field()->setFocus();
            QTest::keyClicks(box->field(), QStringLiteral("Why?"));
            QTest::keyClick(box->field(), Qt::Key_Return);
            if (c.first.hold) {
                // The service holds the question; nothing fails before its time is up.
                ASSERT_TRUE(spinUntil([&] { return w.ai.requests().size() == 1 && clock->nextMoment(); }));
                EXPECT_EQ(screen.panel->findChild<FailureMessageView *>(), nullptr);
                // Jumps straight to the moment the request gives up, so the five minutes pass at
                // once.
                clock->set(*clock->nextMoment());
            }
            // The gateway's pause before its one retry passes; a request's time-out,
            // minutes away, does not.
            ASSERT_TRUE(spinUntil([&] {
                // Only a moment at most 60,000,000 µs, or 60 s, away is stepped to. The pause
                // before a retry falls under that, while a limit of five minutes is 300,000,000 µs
                // away and is left alone.
                if (const auto next = clock->nextMoment(); next && *next - clock->nowMicros() <= 60'000'000)
                    clock->set(*next);
                return screen.panel->findChild<FailureMessageView *>() != nullptr;
            }));
            const QString shown = screen.panel->findChild<FailureMessageView *>()->text()->text();
            EXPECT_EQ(shown, QString::fromUtf8(c.says));
            // Counted before Retry is pressed, so only the asks the gateway made by itself are in
            // it.
            EXPECT_EQ(w.ai.requests().size(), c.asks);
            // The text stored is the one shown, so the failure reads the same when the chat is
            // opened again.
            EXPECT_EQ(w.sql("SELECT content FROM d_b_chat_message_items WHERE role = 'failure'"), shown);
            NoAnswerRow *row = nullptr;
            ASSERT_TRUE(spinUntil([&] { return (row = screen.panel->findChild<NoAnswerRow *>()) != nullptr; }));
            ASSERT_TRUE(spinUntil([&] { return row->retryButton()->isEnabled(); }));
            failing = false;
            screen.click(row->retryButton());
            ASSERT_TRUE(spinUntil([&] { return screen.answer() != nullptr; }));
            EXPECT_EQ(w.sql("SELECT group_concat(role) FROM d_b_chat_message_items ORDER BY position"),
                      QStringLiteral("user,failure,assistant"));
            EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
        }
        // Puts the former clock back for the tests that run after this one.
        setWaitClock(previous);
    }
}

// Links of an answer are drawn in the theme's target colour, dark and light.
// A web link is drawn in the target colour and opens on a click; a link that would open
// nothing (a script, a file, a relative address, a mail address) is drawn as the text
// around it and a click on it opens nothing.
TEST(ChatPanel, OnlyWebLinksAreDrawnAsLinks)
{
    const struct
    {
        const char *href;
        bool live;
    } cases[] = {
        {"https://example.com", true},       {"http://example.com/a", true}, {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},       {"relative/page.html", false},  {"../up", false},
        {"mailto:owner@example.com", false},
    };
    // Seven links in two themes, fourteen windows, each with its own view and its own list of
    // opened addresses.
    for (const bool dark : {true, false})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + c.href);
            ThemedWindow window(dark, false);
            QList<QUrl> opened;
            auto *view = new AnswerMarkdown([&opened](const QUrl &url) { opened << url; }, window.widget());
            auto *layout = new QVBoxLayout(window.widget());
            layout->addWidget(view);
            view->setAnswer(QStringLiteral("See [**████████**](") + QLatin1String(c.href) + QStringLiteral(") here"));
            ASSERT_TRUE(window.show(QSize(420, 120)));
            const QColor expected = c.live ? paletteTarget(view) : paletteText(view);
            QTextCursor cursor(view->document());
            // "See " takes positions 0 to 3 and the eight blocks 4 to 11, so 6 lies between two
            // blocks.
            cursor.setPosition(6); // inside the link's text
            EXPECT_EQ(cursor.charFormat().isAnchor(), c.live);
            // The block characters fill their cell: the middle of the words is their colour.
            const QRect rect = view->cursorRect(cursor);
            // cursorRect() speaks the viewport's coordinates, while the pixel probe and the click
            // take the view's own.
            const QPoint middle = view->viewport()->mapTo(view, rect.center());
            // Half a pixel is added to aim at the middle of a pixel and not at the line between
            // two.
            const QRgb drawn = window.pixelOf(view, QPointF(middle.x() + 0.5, middle.y() + 0.5));
            EXPECT_TRUE(nearColour(drawn, expected.rgb(), 24))
                << colourText(drawn).toStdString() << " vs " << colourText(expected.rgb()).toStdString();
            clickInWindow(view, middle);
            QCoreApplication::processEvents();
            EXPECT_EQ(opened.size(), c.live ? 1 : 0);
        }
}

// The wheel up at the top brings the earlier page in, also when the page is too short
// to scroll.
TEST(ChatPanel, TheWheelUpAtTheTopBringsTheEarlierMessages)
{
    PanelWorld w;
    const ChatMessage first =
        awaitTask(AddUserMessageUseCase{&w.store}(std::nullopt, QStringLiteral("Q"), Json::object()));
    // One full page and five more, so a single step up has to complete the chat. The texts are
    // short, to keep the page low.
    const int total = ChatFeed::pageSize + 5;
    for (int i = 1; i < total; ++i)
        awaitTask(w.store.storeChatMessage(first.chatId, QStringLiteral("m%1").arg(i),
                                           i % 2 ? EChatRole::assistant : EChatRole::user, QStringLiteral("ok"),
                                           Json::object(), {}, ChatMode{true, true}, {}, std::nullopt,
                                           QDateTime::currentDateTime()));
    w.chat->openChat(first.chatId);
    Screen screen(w.chat.get(), false);
    ASSERT_TRUE(screen.show());
    ChatFeed *feed = screen.panel->feed();
    auto laidOut = [&] {
        return screen.panel->findChildren<OwnerMessageBubble *>().size() +
            screen.panel->findChildren<AssistantMessageView *>().size();
    };
    ASSERT_TRUE(spinUntil([&] { return laidOut() == ChatFeed::pageSize; }));
    // At 0 the bar cannot move any further up, so the earlier page cannot come from a change of
    // its value and has to come from the wheel.
    feed->verticalScrollBar()->setValue(0);
    const QPoint at = feed->viewport()->rect().center();
    // An angle of 120 is one notch of a common wheel, and positive means up. The pixel delta is
    // left empty, as for a plain mouse.
    QWheelEvent wheel(at, feed->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(feed->viewport(), &wheel);
    EXPECT_TRUE(spinUntil([&] { return laidOut() == total; })) << laidOut();
}

namespace {

// The panel at the right edge of the narrowest main window, as the frame lays it out when
// the chat is open beside the workspace.
struct FramedScreen
{
    static constexpr int windowWidth = 768;
    ThemedWindow window{true, false};
    ChatPanel *panel = nullptr;

    FramedScreen(ChatController *chat, int chatWidth)
    {
        auto *provider = new texts::TranslationProvider(window.widget());
        QWidget *holder = nullptr;
        provider->setContentBuilder([&holder](const texts::Translations &) { return holder = new QWidget; });
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The stretch takes the room left over and pushes the panel to the right edge: at a width
        // of 380 in a window of 768 the panel starts at 388.
        row->addStretch(1);
        panel = new ChatPanel(chat, ChatPanelActions{}, holder);
        // Fixed, so the layout cannot widen a narrow chat to suit its content, which would hide a
        // label that does not fit.
        panel->setFixedWidth(chatWidth);
        row->addWidget(panel);
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
    }
    bool show() { return window.show(QSize(windowWidth, 860)); }
};

// The runs of rows of the image's rectangle that hold a pixel far from the ground.
int inkLines(const QImage &image, const QRect &area, QRgb ground)
{
    int lines = 0;
    // Remembers whether the row above had ink, so a run of rows counts once: ink, ink, blank, ink
    // makes 2 lines.
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        // One pixel that differs by more than 40 is enough for a row, so the scan of that row
        // stops there.
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = !nearColour(image.pixel(x, y), ground, 40);
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}

// Wrapping puts breaks where the text had blanks, so texts are compared with both taken out.
QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    return text;
}

} // namespace

// What the AI sees reads on one line however long it is, and each hint of the row (the
// chip's, and the two switches' with what they cost) shows whole inside the window, at the
// default chat width and at the narrowest.
TEST(ChatPanel, TheChipKeepsToOneLineAndTheRowsHintsShowWhole)
{
    PanelWorld w;
    ScreenContext context;
    context.appId = QStringLiteral("a1");
    context.appName = QStringLiteral("Fitness Pro: Workout Planner and Tracker");
    context.section = QStringLiteral("keywords");
    context.marketCode = QStringLiteral("us");
    context.keyword = QStringLiteral("home workout for beginners");
    context.pickedCount = 12;
    // Set before the panels are made, with a long app name, a keyword and a count, so the label is
    // wider than the chip at both chat widths.
    w.screenContext.context().set(context);
    for (int chatWidth : {380, 320}) {
        SCOPED_TRACE(chatWidth);
        FramedScreen screen(w.chat.get(), chatWidth);
        ASSERT_TRUE(screen.show());
        ComposerBox *box = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (box = screen.panel->composer()->box()) != nullptr; }));
        ChatContextChip *chip = box->chip();
        ASSERT_TRUE(spinUntil([&] { return chip->isVisible() && chip->width() > 0; }));
        // label() gives the whole text even where the drawn line is cut, so the pixels below have
        // to tell how it looks.
        EXPECT_TRUE(chip->label().endsWith(QStringLiteral("picked: 12"))) << "the label is kept whole";

        // The label's ink, right of the eye: one band of rows that runs on into the chip's
        // far half (the line is cut there, not wrapped), and a chip one line high.
        const QImage shot = screen.window.grab();
        const QRect chipBox(chip->mapTo(screen.window.widget(), QPoint(0, 0)), chip->size());
        // The chip's own fill, read 3 px in from its left edge and before the eye.
        const QRgb ground = shot.pixel(chipBox.left() + 3, chipBox.center().y());
        // Leaves out the first 28 px, where the eye is, and a thin rim on the other sides that
        // would count as ink.
        const QRect label = chipBox.adjusted(28, 1, -4, -1);
        EXPECT_EQ(inkLines(shot, label, ground), 1) << "the chip's label on one line";
        EXPECT_EQ(inkLines(shot, QRect(label.center().x(), label.top(), label.width() / 2, label.height()), ground), 1)
            << "the line reaches the chip's far half";
        // A label wrapped to two lines would need at least twice the line spacing.
        EXPECT_LT(chip->height(), 2 * QFontMetrics(chip->font()).lineSpacing());

        struct Hinted
        {
            QWidget *control;
            HoverHint *hint;
            QString mustRead;
        };
        // Each control with its hint and a text that must be in it; the chip's "picked: 12" is the
        // end of its label, the part cut off on screen.
        const QList<Hinted> hinted{{chip, chip->hint(), QStringLiteral("picked: 12")},
                                   {box->expertSwitch(), box->expertSwitch()->hint(), QStringLiteral("12.4K tokens")},
                                   {box->toolsSwitch(), box->toolsSwitch()->hint(), QStringLiteral("3.1K tokens")}};
        for (const Hinted &item : hinted) {
            SCOPED_TRACE(item.control->objectName().toStdString());
            moveInWindow(item.control);
            // The hint waits for its delay after the pointer arrives; the window's clock is moved
            // past it so the test need not wait.
            screen.window.advance(HoverHint::delay.count());
            ASSERT_TRUE(spinUntil([&] { return item.hint->isShown(); }));
            const auto *bubble = static_cast<const HintBubble *>(item.hint->bubble());
            const QStringList lines = bubble->plainLines();
            // U+2026 is the ellipsis, which would mean that a line was shortened to fit.
            for (const QString &line : lines)
                EXPECT_FALSE(line.contains(QChar(0x2026))) << line.toStdString();
            EXPECT_EQ(withoutBlanks(lines.join(QString())), withoutBlanks(item.hint->text()))
                << "every word of the hint is in its lines";
            EXPECT_TRUE(item.hint->text().contains(item.mustRead));

            // The box is moved from the bubble's coordinates to the window's, so that it can be
            // held against the window's edges and used on the picture of the window.
            const QRect hintBox = bubble->boxRect().translated(bubble->mapTo(screen.window.widget(), QPoint(0, 0)));
            EXPECT_TRUE(screen.window.widget()->rect().contains(hintBox)) << "the box lies inside the window";
            // Every line that has words is drawn inside the box, none beyond its bottom.
            const QImage shown = screen.window.grab();
            // Drawn in by 6 px at the sides and 3 px above and below to keep the box's border from
            // counting as ink.
            const QRect inside = hintBox.adjusted(6, 3, -6, -3);
            const QRgb fill = shown.pixel(hintBox.left() + 4, hintBox.center().y());
            // Empty lines only make space and leave no ink, so they are left out: three lines with
            // one empty must give two runs.
            const int worded = int(std::count_if(lines.begin(), lines.end(),
                                                 [](const QString &line) { return !line.trimmed().isEmpty(); }));
            EXPECT_EQ(inkLines(shown, inside, fill), worded) << lines.join(QLatin1Char('|')).toStdString();

            // The pointer leaves for the field and the hint has to close first, or it would still
            // be on the picture taken for the next control.
            moveInWindow(box->field());
            ASSERT_TRUE(spinUntil([&] { return !item.hint->isShown(); }));
        }
    }
}

TEST(ChatPanel, TheModesCostIsReadOnlyOnceAComposerShowsIt)
{
    // Its first read builds the text of every action; a window without the chat panel never
    // shows it, so the controller alone reads none, and each readiness after the composer
    // reads it again.
    auto calls = std::make_shared<ChatCalls>();
    int reads = 0;
    calls->modeCost = [&reads] {
        ++reads;
        // The cost grows with the count, so its value tells which read it came from: 100 from the
        // first, 200 from the second.
        return ModeCost{100 * reads, 30};
    };
    ChatController::Services services;
    services.calls = calls;
    ChatController chat(std::move(services));
    // No composer exists yet, so working out the readiness must leave the cost alone and its value
    // empty.
    chat.refreshReadiness();
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(chat.modeCost.value().has_value());

    {
        ChatComposer composer(&chat, {});
        // Making the composer is enough for the first read; no event loop has to run.
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(chat.modeCost.value(), (ModeCost{100, 30}));
    }
    // The composer is gone by now, yet the cost is read again: the controller remembers that it
    // was once asked for.
    chat.refreshReadiness();
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(chat.modeCost.value(), (ModeCost{200, 30}));
    // The cost is known already, so this composer takes the stored value and the count stays at 2.
    ChatComposer another(&chat, {});
    EXPECT_EQ(reads, 2) << "a second composer reads nothing more";
}
