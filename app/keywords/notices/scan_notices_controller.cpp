/*
 * Sends a desktop notice for each batch from the rank-change feed and answers clicks on those
 * notices. A batch passes through sendCounted to sendRankNotice, which checks the permission,
 * builds the text and hands it to the shell. The shell later returns the payload through
 * noticeOpened, and openNoticePayload parses it into a keyword focus. Exceptions caught on these
 * paths end in showError instead of reaching the caller.
 */
#include "app/keywords/notices/scan_notices_controller.h"

#include "platform/json/bounded_json.h"

#include "app/core/util/clock.h"
#include "app/core/util/json_reader.h"
#include "app/keywords/notices/rank_notice_text.h"

namespace quorvel {

namespace {

// Strictly a text: the payload is ours, a number in its place means it is not.
QString strictText(const JsonReader &reader, const QString &key)
{
    const auto &value = jsonRequired(reader, key);
    if (!value.is_string())
        throw JsonReadError(jsonPath(reader, key), QStringLiteral("not a text"));
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

// Reads back what buildRankNotice wrote. The first missing or mistyped value throws, so a caller
// never gets a half-filled focus. An empty "keys" list is accepted and gives a focus without
// keywords.
KeywordFocus keywordFocusFromPayload(const QString &payload)
{
    const nlohmann::ordered_json parsed = parseStoredJson(payload);
    const JsonReader reader = jsonObject(QStringLiteral("payload"), parsed);
    KeywordFocus focus;
    focus.appId = strictText(reader, QStringLiteral("app"));
    focus.label = strictText(reader, QStringLiteral("label"));
    const auto &keys = jsonRequired(reader, QStringLiteral("keys"));
    const QString keysPath = jsonPath(reader, QStringLiteral("keys"));
    if (!keys.is_array())
        throw JsonReadError(keysPath, QStringLiteral("not a list"));
    for (const auto &key : keys) {
        // One entry that is not a text rejects the whole payload; the error carries the path of
        // the list, not of the entry.
        if (!key.is_string())
            throw JsonReadError(keysPath, QStringLiteral("not a text"));
        focus.keys.insert(QString::fromStdString(key.get<std::string>()));
    }
    return focus;
}

ScanNoticeController::ScanNoticeController(ScanNoticeServices services, DesktopShell *shell, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_shell(shell)
{
    // Returning here leaves no subscription and asks for no permission, which is what keeps the
    // controller inert without a shell.
    if (!shell)
        return;
    m_subscriptions << m_services.feed.onChanges(this, [this](const AppRankChanges &batch) { sendCounted(batch); });
    m_subscriptions << m_services.feed.onErrors(this, [this](const QString &text) { m_services.showError(text); });
    m_subscriptions << connect(shell, &DesktopShell::noticeOpened, this,
                               [this](const QString &payload) { openNoticePayload(payload); });
    // A QCoro task starts at the call, so the dropped result does not stop it; it runs on after
    // the constructor returns.
    askNoticePermissionAtStart();
}

ScanNoticeController::~ScanNoticeController()
{
    dispose();
}

void ScanNoticeController::dispose()
{
    // The list is emptied after disconnecting, so a second call, such as the destructor's after an
    // explicit dispose, finds nothing to do.
    for (const auto &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
}

// The batch is taken by value because the coroutine can outlive the feed's callback, whose
// reference need not last past the first suspension. The count stays raised across the whole send.
QCoro::Task<void> ScanNoticeController::sendCounted(AppRankChanges batch)
{
    ++m_sendsInFlight;
    co_await sendRankNotice(std::move(batch));
    --m_sendsInFlight;
}

QCoro::Task<void> ScanNoticeController::sendRankNotice(AppRankChanges batch)
{
    // A null text means no failure. An exception with an empty message still gives a non-null
    // text, so it is reported too.
    QString failure;
    try {
        auto reading = m_services.readPermission();
        const std::optional<ENoticePermission> permission = co_await reading;
        // An empty permission also differs from allowed and ends the send quietly. The shell is
        // checked after the wait because it may have been destroyed meanwhile, which clears the
        // QPointer.
        if (permission != ENoticePermission::allowed || !m_shell)
            co_return;
        SystemNotice notice = systemNoticeOf(buildRankNotice(batch, appClock().now().toLocalTime()));
        co_await m_shell->sendSystemNotification(std::move(notice));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull())
        m_services.showError(failure);
}

QCoro::Task<void> ScanNoticeController::askNoticePermissionAtStart()
{
    // A run started in the background never asks: nobody is there to answer.
    if (!m_shell || !m_shell->windowCountsAsSeen())
        co_return;
    QString failure;
    try {
        if (m_services.currentSettings().notifyRanks) {
            auto reading = m_services.readPermission();
            const std::optional<ENoticePermission> permission = co_await reading;
            // The request goes out just for the unknown state, so a user who has already answered
            // is not asked again.
            if (permission == ENoticePermission::unknown) {
                auto asking = m_services.requestPermission();
                co_await asking;
            }
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull())
        m_services.showError(failure);
}

void ScanNoticeController::openNoticePayload(const QString &payload)
{
    // Parsing comes before any navigation, so a payload that does not read leaves both the route
    // and the focus as they were.
    KeywordFocus focus;
    try {
        focus = keywordFocusFromPayload(payload);
    } catch (const std::exception &error) {
        m_services.showError(QString::fromUtf8(error.what()));
        return;
    }
    // The routes above the first are closed before the focus is set. Router and focus holder are
    // each optional, and a missing one skips its own step alone.
    if (m_services.router)
        m_services.router->returnToFirstRoute();
    if (m_services.focus)
        m_services.focus->focus().set(std::optional<KeywordFocus>(focus));
}

} // namespace quorvel
