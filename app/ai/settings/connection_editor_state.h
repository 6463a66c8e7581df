#pragma once

// The editor of one AI connection in its unfolded tile: its fields, what they make,
// and its check, save, removal and key deletion.

#include "app/ai/clients/ai_check_result.h"
#include "app/core/settings/app_settings.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

#include <optional>

namespace quorvel {

class AiSettingsState;

class ConnectionEditorState : public QObject
{
    Q_OBJECT

public:
    // The fields start from the connection; a stored key is never read back.
    ConnectionEditorState(AiSettingsState *state, AiConnection connection, bool isDraft, QObject *parent = nullptr);

    QString nameField;
    QString addressField; // for an agent program: its path
    QString keyField;
    QString contextField;
    bool ignoreUserConfig = false;
    std::optional<QDateTime> savedKeyTime;
    bool keyShown = false;
    bool checking = false;
    bool saving = false;
    std::optional<AiCheckResult> result;

    // Edits that change what a check saw drop its result.
    void editName(const QString &text) { nameField = text; }
    void editAddress(const QString &text);
    void editKey(const QString &text);
    void editContext(const QString &text);
    void setIgnoreUserConfig(bool on);

    const AiConnection &connection() const { return m_connection; }
    bool isDraft() const { return m_isDraft; }
    // The stored connection with the editor's id, none for a draft not saved yet.
    std::optional<AiConnection> stored() const;
    // The connection the fields make.
    AiConnection edited() const;
    bool dirty() const;
    bool contextValid() const;
    bool addressValid() const;
    std::optional<AiCheckResult> shownResult() const;
    bool canCheck() const { return !checking && addressValid(); }
    bool canSave() const { return !saving && dirty() && contextValid() && addressValid(); }

    // The questions before a removal and before the page closes with unsaved edits.
    QString deleteQuestion() const;
    QString unsavedQuestion() const;

    // The actions; each keeps the editor usable after a failure (an error notice).
    QCoro::Task<void> check();
    QCoro::Task<void> save();
    // After the user confirmed.
    QCoro::Task<void> remove();
    QCoro::Task<void> deleteKey();

private:
    QPointer<AiSettingsState> m_state;
    AiConnection m_connection;
    bool m_isDraft;
};

} // namespace quorvel
