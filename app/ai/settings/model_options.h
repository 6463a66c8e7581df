#pragma once

// The model field of a role: a text field with the connection's models under it.
// The options narrow as the user types; a typed model reaches the role only when it
// is committed.

#include "app/ai/clients/ai_request.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

// The options for the field's text: with the role's own model (or nothing) typed,
// every model, that one first; else those equal to the text, then those beginning
// with it, then those whose id or detail holds it, case folded, list order kept.
std::vector<AiModelEntry> modelOptions(const std::vector<AiModelEntry> &models, const QString &fieldText,
                                       const QString &currentModel);

// The field's commit rule: 700 ms after the last keystroke (on the wait clock), on
// Enter, on a pick, when the focus goes, and when the field is released. A text equal
// to the last committed one commits nothing.
class ModelFieldState
{
public:
    static constexpr int debounceMs = 700;
    using Changed = std::function<void(const QString &model)>;

    ModelFieldState(QString currentModel, Changed onChanged);
    ~ModelFieldState();
    ModelFieldState(const ModelFieldState &) = delete;
    ModelFieldState &operator=(const ModelFieldState &) = delete;

    const QString &text() const { return m_text; }
    bool keyboardHighlight() const { return m_keyboardHighlight; }
    bool commitPending() const { return m_timer != 0; }

    void type(const QString &text);
    // Enter; the option highlighted by the keyboard, if any, is picked first.
    void enter(const std::optional<QString> &highlighted);
    void pick(const QString &modelId);
    // The first arrow press while the list shows marks the highlight and is used up (true).
    bool arrowKey(bool listShown);
    void focusChanged(bool hasFocus);
    void commitModel();

private:
    void stopTimer();

    QString m_text;
    QString m_committed;
    Changed m_onChanged;
    qint64 m_timer = 0;
    bool m_keyboardHighlight = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvel
