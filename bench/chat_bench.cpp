// The assistant chat, offscreen at 1400 × 900: opening a chat of 2,000 messages and 500
// proposals in the panel to its first painted frame, beside a QListView over a
// QStandardItemModel of the same texts read by plain sqlite3 (and the heap each adds,
// mallinfo2); the three rounds' requests of an answer that made 5 reads of 12,000 characters
// beside joining the same texts into one QString; a keystroke in the composer to the next frame beside a bare
// QPlainTextEdit. Our keystroke runs on worker threads too and the bare field on one, so that
// pair runs again with the process pinned to one processor and prints its second ratio.

#include "app/ai/chat/chat_queries.h"
#include "app/ai/chat/chat_round_request.h"
#include "app/core/controllers/chat_controller.h"
#include "app/core/db/local_database.h"
#include "app/texts/translation_settings.h"
#include "app/ui/chat/chat_composer.h"
#include "app/ui/chat/chat_feed.h"
#include "app/ui/chat/chat_panel.h"
#include "app/ui/chat/composer_field.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"
#include "bench/bench_reporter.h"
#include "bench/process_figures.h"
#include "bench/raw_sqlite.h"

#include <QApplication>
#include <QCoroTask>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace quorvel;
using Json = nlohmann::ordered_json;

namespace {

// Both counts serve as a stop condition as well as a size: the seeding loop ends on them, and the
// opening benchmark waits until chatMessages messages are loaded, so a chat seeded with fewer
// would keep it waiting.
constexpr int chatMessages = 2000;
constexpr int chatProposals = 500;

// One file for the whole run: a chat of questions and answers, every fourth answer with two
// proposals.
struct ChatFile
{
    // The first question is added with no chat id, which yields the chat whose id every later row
    // carries. It counts as message 0, so the loop starts at 1 and ends at m1999, 2,000 messages
    // in all.
    ChatFile()
    {
        database = std::make_unique<LocalDatabase>(folder.filePath(QStringLiteral("chat.sqlite")));
        store = std::make_unique<ChatStore>(*database);
        const ChatMessage first = QCoro::waitFor(
            AddUserMessageUseCase{store.get()}(std::nullopt, QStringLiteral("Question 0"), Json::object()));
        chatId = first.chatId;
        int proposals = 0;
        for (int i = 1; i < chatMessages; ++i) {
            // Message 0 is a question, so odd numbers are answers and the two roles alternate.
            const bool answer = i % 2 == 1;
            const QString id = QStringLiteral("m%1").arg(i);
            std::vector<ChatProposal> made;
            // The condition holds for messages 1, 5, 9 and so on: for 5, 5 / 2 is 2, which is
            // even. At two proposals each, 250 answers reach the 500, so the last pair, p498 and
            // p499, belongs to m997 and the later half of the chat has none.
            if (answer && proposals < chatProposals && (i / 2) % 2 == 0)
                for (int k = 0; k < 2 && proposals < chatProposals; ++k, ++proposals) {
                    ChatProposal p;
                    p.id = QStringLiteral("p%1").arg(proposals);
                    p.chatId = chatId;
                    p.messageId = id;
                    p.position = k;
                    p.actionName = QStringLiteral("keywords_star");
                    // The extra pair of braces around the keyword and market makes "keywords" an
                    // array holding one object rather than the object itself.
                    p.arguments = Json{{"app", "a1"},
                                       {"keywords", {{{"keyword", "run " + std::to_string(i)}, {"market", "us"}}}}};
                    p.why = QStringLiteral("It ranks well in the United States.");
                    p.updatedAt = QDateTime::currentDateTime();
                    made.push_back(p);
                }
            const QString text = answer
                ? QStringLiteral("**Answer %1**: the app holds %1 keywords; *three* moved up.").arg(i)
                : QStringLiteral("Question %1 about the keywords of my app?").arg(i);
            // Each write is waited for before the next starts, so the messages are stored in loop
            // order. For questions and for answers without proposals, made is empty.
            QCoro::waitFor(store->storeChatMessage(chatId, id, answer ? EChatRole::assistant : EChatRole::user, text,
                                                   Json::object(), {}, ChatMode{true, true}, made, std::nullopt,
                                                   QDateTime::currentDateTime()));
        }
    }
    // The order of these members matters: they are destroyed in reverse, so the store goes before
    // the database it was built on, and the folder removes its files only after both.
    QTemporaryDir folder;
    std::unique_ptr<LocalDatabase> database;
    std::unique_ptr<ChatStore> store;
    QString chatId;
};

// Built on the first call and shared from then on. The first call must come after the QApplication
// exists, because the seeding waits on coroutines, and outside a timed loop, or the seeding would
// be counted.
ChatFile &chatFile()
{
    static ChatFile file;
    return file;
}

// One image the size of the window, reused by every paint of both sides, so that after the first
// use no frame pays for allocating its pixels.
QImage &target()
{
    static QImage image(1400, 900, QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Posted events, such as pending layout requests, are delivered first; otherwise the frame could
// show the geometry from before them. Calling render then paints the widget and its children at
// once, without waiting for a paint event from the platform.
void paintWindow(QWidget &window)
{
    QCoreApplication::sendPostedEvents();
    QPainter painter(&target());
    window.render(&painter);
}

// The shared surroundings of both sides of a pair: a themed 1400 by 900 window whose holder widget
// takes the panel or the plain Qt view under test, so the frame around them costs the same.
struct Window
{
    Window()
    {
        ThemeScope::install(&window, buildAppTheme(true, false));
        window.setAutoFillBackground(true);
        window.resize(1400, 900);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        provider = new texts::TranslationProvider(&window);
        // The builder stores its widget in holder through the captured this, so the Window must
        // stay where it was made while the provider can still call it.
        provider->setContentBuilder([this](const texts::Translations &) { return holder = new QWidget; });
        layout->addWidget(provider);
        // This relies on the builder having run by now. With holder still null the layout would
        // have no parent, and the benchmarks' calls to holder->layout() would fail.
        new QVBoxLayout(holder);
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
    texts::TranslationProvider *provider;
    QWidget *holder = nullptr;
};

// Only loading and listing chats are connected; the other calls keep their defaults. The use cases
// keep a bare pointer to the store, which must therefore outlive the controller. The static
// ChatFile sees to that.
std::shared_ptr<ChatCalls> callsOver(ChatStore &store)
{
    auto calls = std::make_shared<ChatCalls>();
    calls->loadChat = ChatWithMessagesUseCase{&store};
    calls->listChats = ListChatsUseCase{&store};
    return calls;
}

std::size_t heapUsed()
{
    return bench::heapInUse();
}

// Times the step from openChat to a painted frame. The controller, the chat list and the
// construction of the panel are prepared with the timer paused.
void BM_OpenChat(benchmark::State &state)
{
    ChatFile &file = chatFile();
    Window w;
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChatController::Services services;
        services.calls = callsOver(*file.store);
        auto chat = std::make_unique<ChatController>(std::move(services));
        chat->setChatPanelOpen(true);
        // The list of chats arrives through the event loop. Waiting for it here keeps that load
        // out of both the time and the heap figure.
        while (chat->chats.value().empty())
            QCoreApplication::processEvents();
        // Taken after the controller and its chat list exist but before the panel does, so the
        // growth covers the panel, the loaded messages and what the first paint allocates.
        const std::size_t before = heapUsed();
        auto *panel = new ChatPanel(chat.get(), {}, w.holder);
        w.holder->layout()->addWidget(panel);
        panel->show();
        state.ResumeTiming();
        chat->openChat(file.chatId);
        ValueBuilder *list = panel->feed()->list();
        // The messages alone are not enough to stop on, because the list may not have rebuilt for
        // them yet. The loop below also waits for the build count to move past this value, so the
        // painted frame is one made after a rebuild.
        const int builds = list->buildCount();
        while (chat->messages.value().size() < std::size_t(chatMessages) || list->buildCount() == builds)
            QCoreApplication::processEvents();
        paintWindow(w.window);
        state.PauseTiming();
        grown += double(heapUsed() - before);
        // The panel holds a bare pointer to the controller, so it is deleted first. All clearing
        // away happens while the timer is paused, and the timer runs again before the iteration
        // ends.
        delete panel;
        chat.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // The heap figure is a mean per iteration, whereas the resident and peak figures below
    // describe the whole process, including everything earlier benchmarks left in it.
    state.counters["heapMiB"] = grown / double(state.iterations()) / (1024.0 * 1024.0);
    const bench::MemoryFigures process = bench::memoryNow();
    state.counters["residentMiB"] = double(process.residentKiB) / 1024.0;
    state.counters["peakMiB"] = double(process.peakKiB) / 1024.0;
}

// The texts as plain sqlite3 reads them, in a list of the panel's width.
void BM_ListViewOfTheTexts(benchmark::State &state)
{
    ChatFile &file = chatFile();
    Window w;
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = heapUsed();
        state.ResumeTiming();
        sqlite3 *db = nullptr;
        bench::check(
            sqlite3_open_v2(file.database->filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db);
        sqlite3_stmt *statement = nullptr;
        bench::check(
            sqlite3_prepare_v2(db, "SELECT content FROM d_b_chat_message_items WHERE chat_id = ? ORDER BY position", -1,
                               &statement, nullptr),
            db);
        bench::bindText(statement, 1, file.chatId);
        auto *model = new QStandardItemModel;
        // The bytes SQLite returns are valid only until the next step, and fromUtf8 copies them.
        // The explicit byte count saves a search for the terminating zero.
        while (sqlite3_step(statement) == SQLITE_ROW)
            model->appendRow(
                new QStandardItem(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                                                    sqlite3_column_bytes(statement, 0))));
        sqlite3_finalize(statement);
        bench::check(sqlite3_prepare_v2(db,
                                        "SELECT why FROM d_b_chat_proposal_items WHERE chat_id = ? ORDER BY position",
                                        -1, &statement, nullptr),
                     db);
        // The proposals' reasons follow the messages in the same model, so the view holds 2,000 +
        // 500 = 2,500 rows.
        bench::bindText(statement, 1, file.chatId);
        while (sqlite3_step(statement) == SQLITE_ROW)
            model->appendRow(
                new QStandardItem(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                                                    sqlite3_column_bytes(statement, 0))));
        sqlite3_finalize(statement);
        // The statement and the connection are closed before the heap is read again, so the growth
        // reflects the model and the view rather than SQLite's own buffers.
        sqlite3_close(db);
        auto *view = new QListView(w.holder);
        view->setModel(model);
        view->setWordWrap(true);
        w.holder->layout()->addWidget(view);
        view->scrollToBottom();
        view->show();
        paintWindow(w.window);
        state.PauseTiming();
        grown += double(heapUsed() - before);
        // setModel does not take ownership and the model has no parent, so both are deleted by
        // hand, the view before the model it reads.
        delete view;
        delete model;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["heapMiB"] = grown / double(state.iterations()) / (1024.0 * 1024.0);
    const bench::MemoryFigures process = bench::memoryNow();
    state.counters["residentMiB"] = double(process.residentKiB) / 1024.0;
    state.counters["peakMiB"] = double(process.peakKiB) / 1024.0;
}

ChatRoundInput roundInput()
{
    ChatRoundInput input;
    input.mode = ChatMode{true, true};
    input.appsText = QStringLiteral("{\"apps\":[]}");
    for (const ChatMessage &message : QCoro::waitFor(chatFile().store->messagesOf(chatFile().chatId)))
        input.earlier.push_back(message);
    // The last message is copied out as the question before it is removed, which leaves 1,999
    // earlier ones. The chat must not be empty, since back() needs an element.
    input.question = input.earlier.back();
    input.earlier.pop_back();
    for (int i = 0; i < 5; ++i)
        input.reads.push_back(ReadResult{QString(12000, QLatin1Char('a' + i)),
                                         ToolCall{QStringLiteral("keywords_list"), Json{{"app", "a1"}}, std::nullopt}});
    return input;
}

// The three rounds of one answer that reads: the first without reads, the second with the
// five reads the first asked for, the last with them and the last-round line.
std::vector<ChatRoundInput> threeRounds()
{
    // The reads are moved aside so the first round can be copied without them; clear() is needed
    // because a moved-from vector has no promised content. The rounds end up with 0, 5 and 5
    // reads, which makes 120,000 characters of reads over the three.
    ChatRoundInput first = roundInput();
    std::vector<ReadResult> reads = std::move(first.reads);
    first.reads.clear();
    ChatRoundInput second = first;
    second.reads = reads;
    ChatRoundInput last = second;
    last.lastRound = true;
    return {first, second, last};
}

void BM_RoundRequests(benchmark::State &state)
{
    // The inputs are built once outside the loop, so reading the store is not timed. One iteration
    // covers all three rounds, as it does in the reference.
    const std::vector<ChatRoundInput> rounds = threeRounds();
    for (auto _ : state)
        for (const ChatRoundInput &round : rounds)
            benchmark::DoNotOptimize(chatRoundRequest(round));
}

// The reference: the same texts of each round joined into one QString.
void BM_JoinTheTexts(benchmark::State &state)
{
    const std::vector<ChatRoundInput> rounds = threeRounds();
    for (auto _ : state) {
        for (const ChatRoundInput &round : rounds) {
            // A fresh string each round with nothing reserved, so the reference also pays for
            // growing it.
            QString joined;
            for (const ChatMessage &message : round.earlier)
                joined += message.content + QLatin1Char('\n');
            joined += round.question.content;
            for (const ReadResult &read : round.reads)
                joined += read.text;
            benchmark::DoNotOptimize(joined);
        }
    }
}

// A key pressed in the field, then the field painted: what a keystroke redraws.
void typeOne(QWidget *field)
{
    // sendEvent delivers straight to the field and returns once it is handled, so the events can
    // live on the stack. Posting them would need heap objects, which the queue would own.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(field, &release);
    QCoreApplication::sendPostedEvents();
    QPainter painter(&target());
    field->render(&painter);
}

void BM_KeystrokeInTheComposer(benchmark::State &state)
{
    Window w;
    ChatController::Services services;
    ChatController chat(std::move(services));
    auto *panel = new ChatPanel(&chat, {}, w.holder);
    w.holder->layout()->addWidget(panel);
    panel->show();
    // The composer's box may not exist right after show(), so events run until it does; taking the
    // field earlier would go through a null pointer.
    while (!panel->composer()->box())
        QCoreApplication::processEvents();
    ComposerField *field = panel->composer()->box()->field();
    field->setFocus();
    int typed = 0;
    for (auto _ : state) {
        typeOne(field);
        // Clearing after every 200th key keeps the text at 200 characters or fewer, so the cost of
        // a keystroke does not depend on how many iterations the library picks. The plain field is
        // cleared at the same step, and neither clearing is timed.
        if (++typed % 200 == 0) {
            state.PauseTiming();
            field->clear();
            state.ResumeTiming();
        }
    }
}

void BM_KeystrokeInAPlainTextEdit(benchmark::State &state)
{
    Window w;
    auto *field = new QPlainTextEdit(w.holder);
    w.holder->layout()->addWidget(field);
    field->show();
    field->setFocus();
    int typed = 0;
    for (auto _ : state) {
        typeOne(field);
        if (++typed % 200 == 0) {
            state.PauseTiming();
            field->clear();
            state.ResumeTiming();
        }
    }
}

// A single iteration opens the chat once in a new controller and panel, so the heap mean is simply
// that one opening's growth.
BENCHMARK(BM_OpenChat)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListViewOfTheTexts)->Unit(benchmark::kMillisecond)->Iterations(1);
// Short runs, so twenty repetitions: the pair's goal is close (1.2x) and one repetition's
// noise would decide it.
BENCHMARK(BM_RoundRequests)->Unit(benchmark::kMicrosecond)->Repetitions(20);
BENCHMARK(BM_JoinTheTexts)->Unit(benchmark::kMicrosecond)->Repetitions(20);
// No iteration count is fixed for the keystrokes; the library repeats them until the timing
// settles.
BENCHMARK(BM_KeystrokeInTheComposer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeInAPlainTextEdit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    // Fonts can be registered only once the application object exists.
    registerAppFonts();
    // Seeds the chat now, so that whichever benchmark runs first does not pay for it.
    chatFile();
    using quorvel::bench::Ratio;
    // The goals are only printed; the pairs passed below carry no limits.
    std::printf("The chat of %d messages and %d proposals (goals: opening within 2x the list view and its heap "
                "within 1.5x; three rounds' requests with five reads within 1.2x joining their texts; a keystroke "
                "within 2x a bare field, "
                "under 16 ms):\n",
                chatMessages, chatProposals);
    // Each pair names our benchmark first and its reference second. The strings repeat the names
    // of the functions registered above, so renaming a function means changing its string here
    // too.
    return quorvel::bench::runPairs(
        argc, argv,
        {{"open the chat vs a QListView of its texts", "BM_OpenChat", "BM_ListViewOfTheTexts", Ratio::Time},
         {"three rounds, five reads vs joining", "BM_RoundRequests", "BM_JoinTheTexts", Ratio::Time},
         {"a keystroke vs a bare QPlainTextEdit", "BM_KeystrokeInTheComposer", "BM_KeystrokeInAPlainTextEdit",
          Ratio::Time, quorvel::bench::Cores::AlsoPinned}});
}
