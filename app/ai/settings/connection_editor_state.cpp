/*
 * Keeps the typed fields of one connection tile apart from the stored settings until the user
 * saves. edited() builds a connection from the fields, and comparing it with stored() decides
 * whether there are unsaved changes and whether a kept check may be shown. Checking, saving,
 * removing and key deletion are coroutines that copy what they need before waiting and look at
 * their QPointers afterwards, because the editor or the page may be gone by then.
 */
#include "app/ai/settings/connection_editor_state.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/settings/ai_connection_actions.h"
#include "app/ai/settings/ai_labels.h"
#include "app/ai/settings/ai_settings_state.h"
#include "app/core/secrets/credential_store.h"

namespace quorvel {

namespace {

// For the other services the typed context is ignored: it is always valid, and edited() keeps the
// connection's own value.
bool hasContextField(EAiService service)
{
    return service == EAiService::ollama || service == EAiService::lmStudio;
}

// Failures of the store and the settings are shown as their text.
template <typename Work>
QCoro::Task<bool> reportFailure(AiSettingsState *state, Work work)
{
    // Returns true once the work has finished, or false after passing the failure's text to the
    // page, so callers need no handlers of their own.
    QString failure;
    try {
        co_await work();
        co_return true;
    } catch (const CredentialStoreError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (state)
        state->showErrorNotice(failure);
    co_return false;
}

} // namespace

// The last use of the argument moves from it, so the fields that read it must be declared before
// m_connection in the class.
ConnectionEditorState::ConnectionEditorState(AiSettingsState *state, AiConnection connection, bool isDraft,
                                             QObject *parent)
    : QObject(parent)
    , nameField(connection.name)
    , addressField(connection.address)
    , contextField(QString::number(connection.context))
    , ignoreUserConfig(connection.ignoreUserConfig)
    , savedKeyTime(connection.keySavedAt)
    , m_state(state)
    , m_connection(std::move(connection))
    , m_isDraft(isDraft)
{}

void ConnectionEditorState::editAddress(const QString &text)
{
    addressField = text;
    // A result describes the values it was checked with, so changing this field drops it; the key,
    // context and user config setters do the same. A new name does not.
    result.reset();
}

void ConnectionEditorState::editKey(const QString &text)
{
    keyField = text;
    result.reset();
}

void ConnectionEditorState::editContext(const QString &text)
{
    contextField = text;
    result.reset();
}

void ConnectionEditorState::setIgnoreUserConfig(bool on)
{
    ignoreUserConfig = on;
    result.reset();
}

std::optional<AiConnection> ConnectionEditorState::stored() const
{
    // None for a draft, and also for a connection removed from the settings while the editor is
    // open.
    return m_state ? findAiConnection(m_state->currentSettings(), m_connection.id) : std::nullopt;
}

AiConnection ConnectionEditorState::edited() const
{
    AiConnection edited;
    edited.id = m_connection.id;
    edited.service = m_connection.service;
    const QString name = nameField.trimmed();
    edited.name = name.isEmpty() ? aiProviderLabel(m_connection.service) : name;
    edited.address = addressField.trimmed();
    bool parsed = false;
    const int context = contextField.trimmed().toInt(&parsed);
    // For Ollama, "8192" is taken as 8192, while "abc" or an empty field falls back to the
    // connection's previous context.
    edited.context = hasContextField(m_connection.service) && parsed ? context : m_connection.context;
    edited.keySavedAt = savedKeyTime;
    edited.ignoreUserConfig = m_connection.service == EAiService::codex && ignoreUserConfig;
    return edited;
}

bool ConnectionEditorState::dirty() const
{
    const auto current = stored();
    // A draft has no stored counterpart and is therefore always dirty. A typed key is tested
    // separately because it is not part of the connection record.
    return !current || !(edited() == *current) || !keyField.trimmed().isEmpty();
}

bool ConnectionEditorState::contextValid() const
{
    if (!hasContextField(m_connection.service))
        return true;
    const int context = contextField.trimmed().toInt(); // no number counts as 0
    // "4096" passes; "4095" and an empty field do not.
    return context >= 4096;
}

bool ConnectionEditorState::addressValid() const
{
    return !(m_connection.service == EAiService::otherService && addressField.trimmed().isEmpty());
}

std::optional<AiCheckResult> ConnectionEditorState::shownResult() const
{
    if (result)
        return result;
    const auto current = stored();
    // The gateway's kept check speaks for the stored connection, so it is shown only while the
    // fields still equal that one.
    if (current && !dirty() && m_state)
        return cachedConnectionResult(*m_state, *current);
    return std::nullopt;
}

QString ConnectionEditorState::deleteQuestion() const
{
    // Asks with the stored name, not one typed but not yet saved.
    const QString name = stored().value_or(m_connection).name;
    return aiText("settings.connections.deleteBody", {{QStringLiteral("name"), name}});
}

QString ConnectionEditorState::unsavedQuestion() const
{
    return aiText("settings.connections.unsavedTitle", {{QStringLiteral("name"), edited().name}});
}

QCoro::Task<void> ConnectionEditorState::check()
{
    if (!canCheck() || !m_state || !m_state->gateway())
        co_return;
    checking = true;
    result.reset();
    // These copies are both what gets checked and what the fields are compared with afterwards. If
    // the address is edited during the wait, edited() differs from checked and the late answer is
    // not shown, yet checking is still cleared.
    const AiConnection checked = edited();
    const QString key = keyField;
    QPointer<ConnectionEditorState> self(this);
    const AiCheckResult answer = co_await checkAiConnection(*m_state->gateway(), checked, key);
    if (!self)
        co_return;
    checking = false;
    // An answer to edits changed meanwhile is dropped.
    if (edited() == checked && keyField == key)
        result = answer;
}

QCoro::Task<void> ConnectionEditorState::save()
{
    if (!canSave() || !m_state || !m_state->gateway() || !m_state->settings())
        co_return;
    saving = true;
    QPointer<ConnectionEditorState> self(this);
    QPointer<AiSettingsState> state = m_state;
    // The lambda below captures these locals by reference; they stay alive in this coroutine's
    // frame until the awaited save ends, even if the editor is destroyed.
    const AiConnection connection = edited();
    const QString key = keyField;
    const auto check = result;
    const auto save = [&]() -> QCoro::Task<void> {
        co_await saveAiConnection(*state->gateway(), *state->settings(), connection, key, check);
    };
    const bool saved = co_await reportFailure(state.data(), save);
    if (saved) {
        // The editor is closing: saving stays set.
        if (state && !state->closed.value())
            clearConnectionSelection(*state, connection.id);
        co_return;
    }
    // After a failure the editor stays open, so saving is cleared to allow another try.
    if (self)
        saving = false;
}

QCoro::Task<void> ConnectionEditorState::remove()
{
    // A draft is not stored, so there is nothing to remove. The copy keeps the id for clearing the
    // selection once the settings no longer hold the connection.
    const auto current = stored();
    if (!current || saving || !m_state || !m_state->gateway() || !m_state->settings())
        co_return;
    QPointer<AiSettingsState> state = m_state;
    const auto removeIt = [&]() -> QCoro::Task<void> {
        co_await removeAiConnection(*state->gateway(), *state->settings(), *current);
    };
    const bool removed = co_await reportFailure(state.data(), removeIt);
    if (removed && state && !state->closed.value())
        clearConnectionSelection(*state, current->id);
}

QCoro::Task<void> ConnectionEditorState::deleteKey()
{
    const auto current = stored();
    if (!current || !savedKeyTime || saving || !m_state || !m_state->gateway() || !m_state->settings())
        co_return;
    QPointer<ConnectionEditorState> self(this);
    QPointer<AiSettingsState> state = m_state;
    const auto deleteIt = [&]() -> QCoro::Task<void> {
        co_await deleteAiConnectionKey(*state->gateway(), *state->settings(), *current);
    };
    const bool deleted = co_await reportFailure(state.data(), deleteIt);
    if (deleted && self) {
        // The editor has its own copy of the key time; clearing it keeps edited() from carrying
        // the deleted key's time into a later save. The last result may have depended on that key,
        // so it goes too.
        savedKeyTime.reset();
        result.reset();
    }
}

} // namespace quorvel
