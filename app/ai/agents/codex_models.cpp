/*
 * Asks a running codex app-server for its models, page by page, over JSON lines on its standard
 * input and output. Each answer that is read triggers the next request: the greeting, then the
 * list, then further pages while a cursor comes back. The last page, the time limit, the end of
 * the output, undecodable bytes and a failed launch all end in finish, which completes the future
 * once. Callers get a list, possibly empty or partial, rather than an error about the launch.
 */
#include "app/ai/agents/codex_models.h"

#include "app/ai/agents/agent_output.h"
#include "app/ai/agents/agent_run.h"
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_http_exchange.h"
#include "app/sources/calls/wait_clock.h"

#include <qcoro/qcorofuture.h>

#include <QPromise>
#include <QStringDecoder>

namespace quorvel {

namespace {

// Covers the whole exchange, from the greeting to the last page, not each request.
constexpr qint64 exchangeMicros = 20'000'000;
// Ends the paging even if the server returns a cursor with every page.
constexpr int maxPages = 20;

// One exchange with a started app-server: each answer read leads to the next request.
class CodexModelExchange
{
public:
    CodexModelExchange() { m_promise.start(); }
    // Does nothing after a normal end. If the exchange is destroyed early, this stops the program
    // and still completes the future.
    ~CodexModelExchange() { finish({}); }

    QFuture<std::vector<AiModelEntry>> run(const QString &program, const QString &folder)
    {
        m_job.setStreaming(true);
        try {
            startAgentProgram(m_job, program, {QStringLiteral("app-server")}, folder);
        } catch (const AiError &) {
            finish({});
            return m_promise.future();
        }
        // The callbacks keep a pointer to this object, so it must stay at its address while the
        // exchange runs.
        QObject::connect(&m_job, &launch::ChildJob::outputReceived, &m_job,
                         [this](const QByteArray &bytes) { received(bytes); });
        QObject::connect(&m_job, &launch::ChildJob::ended, &m_job, [this] { outputEnded(); });
        m_timer = waitClock().schedule(waitClock().nowMicros() + exchangeMicros, [this] {
            // Cleared first, so that finish does not cancel a timer that has already fired.
            m_timer = 0;
            finish({});
        });
        send("initialize", {{"clientInfo", {{"name", "quorvel"}, {"title", "Quorvel"}, {"version", "1.0.0"}}}});
        return m_promise.future();
    }

private:
    void send(const char *method, const AiJson &params)
    {
        // Ids count up from 1, so "initialize" has 1 and the first "model/list" has 2. readLine
        // accepts only the latest id, which means that one request is open at a time.
        AiJson request = {{"method", method}, {"id", ++m_lastId}, {"params", params}};
        m_job.process().write(QByteArray::fromStdString(request.dump()) + '\n');
    }

    void received(const QByteArray &bytes)
    {
        m_pending += bytes;
        qsizetype end;
        // Bytes arrive in pieces of any size: {"id":1 stays in m_pending until the rest and its
        // newline have come. m_done is tested in each round because readLine can end the exchange
        // with lines still waiting.
        while (!m_done && (end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            readLine(line);
        }
    }

    void outputEnded()
    {
        // The last line may come without a newline, so what is left is read as a line before the
        // end counts as a missing answer.
        if (!m_pending.isEmpty() && !m_done)
            readLine(std::exchange(m_pending, {}));
        // The end of the output is no answer.
        if (!m_done)
            noResult();
    }

    void readLine(const QByteArray &bytes)
    {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = decoder(bytes);
        // Whole lines are decoded, so a character split between two pieces is not taken for an
        // error. Bytes that are not UTF-8 end the exchange with no models, including those of
        // earlier pages.
        if (decoder.hasError()) {
            finish({});
            return;
        }
        const std::optional<AiJson> message = decodeJsonObject(line);
        // Lines that are no JSON, notifications and the program's own requests are skipped.
        if (!message || message->contains("method") || message->value("id", AiJson()) != AiJson(m_lastId))
            return;
        const AiJson result = message->value("result", AiJson());
        if (!result.is_object()) {
            noResult();
            return;
        }
        // The last id is still 1 only while the answer to "initialize" is read. The "initialized"
        // message has no id and gets no answer, so the list request can follow at once.
        if (m_lastId == 1) {
            m_job.process().write(QByteArray(R"({"method":"initialized","params":{}})") + '\n');
            send("model/list", AiJson::object());
            return;
        }
        for (AiModelEntry &entry : codexModelEntries(result))
            m_entries.push_back(std::move(entry));
        const AiJson cursor = result.value("nextCursor", AiJson());
        // The page is counted before the cursor is looked at, so the 20th page is the last even if
        // it names another. Its entries are already collected at this point.
        if (++m_pages >= maxPages || !cursor.is_string() || cursor.get<std::string>().empty()) {
            finish(m_entries);
            return;
        }
        send("model/list", {{"cursor", cursor}});
    }

    // No answer to "initialize" means no models; a page that does not come ends the paging.
    void noResult() { finish(m_lastId == 1 ? std::vector<AiModelEntry>{} : m_entries); }

    void finish(std::vector<AiModelEntry> entries)
    {
        if (m_done)
            return;
        // Set before anything is shut down, so that a later call from the timer, the end of the
        // output or the destructor returns at once and the first result stands.
        m_done = true;
        if (m_timer)
            waitClock().cancel(m_timer);
        // Disconnected before the kill, so that the end of the job does not call back into this
        // object.
        m_job.disconnect();
        m_job.process().closeWriteChannel();
        if (!m_job.finished())
            m_job.kill();
        // The promise is completed last, with the job already dealt with, since listCodexModels
        // can then go on and destroy this object.
        m_promise.addResult(std::move(entries));
        m_promise.finish();
    }

    launch::ChildJob m_job;
    QPromise<std::vector<AiModelEntry>> m_promise;
    // The start of a line whose newline has not arrived yet.
    QByteArray m_pending;
    std::vector<AiModelEntry> m_entries;
    qint64 m_timer = 0;
    int m_lastId = 0;
    int m_pages = 0;
    bool m_done = false;
};

} // namespace

std::vector<AiModelEntry> codexModelEntries(const AiJson &page)
{
    std::vector<AiModelEntry> entries;
    const AiJson data = page.value("data", AiJson());
    if (!data.is_array())
        return entries;
    for (const AiJson &item : data) {
        if (!item.is_object() || item.value("hidden", AiJson()) == true)
            continue;
        // "model" is preferred to "id" when an item has both, and an item that yields neither is
        // skipped.
        const QString id = item.contains("model") ? jsonText(item["model"])
            : item.contains("id")                 ? jsonText(item["id"])
                                                  : QString();
        if (id.isEmpty())
            continue;
        const QString name = item.contains("displayName") ? jsonText(item["displayName"]) : QString();
        // A display name equal to the id is stored as empty, so the name is filled only when it
        // adds something.
        entries.push_back({id, name == id ? QString() : name});
    }
    return entries;
}

QCoro::Task<std::vector<AiModelEntry>> listCodexModels(QString program, QString folder)
{
    // Lives in the coroutine's frame, which keeps its address while the future is awaited, as the
    // callbacks need.
    CodexModelExchange exchange;
    co_return co_await exchange.run(program, folder);
}

} // namespace quorvel
