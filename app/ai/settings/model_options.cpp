/*
 * Ranks the models offered under a text field and decides when the field's text becomes the role's
 * model. Typing, Enter, a pick, loss of focus and destruction all end in commitModel, which
 * reports a text only if it differs from the last one committed. Typing alone goes there by way of
 * a timer that each keystroke restarts.
 */
#include "app/ai/settings/model_options.h"

#include "app/sources/calls/wait_clock.h"

namespace quorvel {

std::vector<AiModelEntry> modelOptions(const std::vector<AiModelEntry> &models, const QString &fieldText,
                                       const QString &currentModel)
{
    const QString query = fieldText.trimmed();
    std::vector<AiModelEntry> equal, begins, holds, others;
    if (query == currentModel) {
        for (const AiModelEntry &model : models)
            (model.id == query ? equal : others).push_back(model);
        equal.insert(equal.end(), others.begin(), others.end());
        return equal;
    }
    // For "mini", the id "Mini" comes first, then "mini-2", then "x-mini" or a model with "mini"
    // in its detail. An empty text is a prefix of every id, so the whole list stays.
    const QString folded = query.toLower();
    for (const AiModelEntry &model : models) {
        const QString id = model.id.toLower();
        if (id == folded)
            equal.push_back(model);
        else if (id.startsWith(folded))
            begins.push_back(model);
        else if (id.contains(folded) || model.detail.toLower().contains(folded))
            holds.push_back(model);
    }
    equal.insert(equal.end(), begins.begin(), begins.end());
    equal.insert(equal.end(), holds.begin(), holds.end());
    return equal;
}

ModelFieldState::ModelFieldState(QString currentModel, Changed onChanged)
    : m_text(currentModel)
    , m_committed(std::move(currentModel))
    , m_onChanged(std::move(onChanged))
{}

ModelFieldState::~ModelFieldState()
{
    // A model typed just before the field goes is not lost.
    commitModel();
    *m_alive = false;
}

void ModelFieldState::stopTimer()
{
    if (m_timer != 0)
        waitClock().cancel(m_timer);
    m_timer = 0;
}

void ModelFieldState::commitModel()
{
    stopTimer();
    const QString trimmed = m_text.trimmed();
    if (trimmed == m_committed)
        return;
    // Recorded before the callback runs, so a commit of the same text from inside it stops at the
    // comparison above.
    m_committed = trimmed;
    if (m_onChanged)
        m_onChanged(trimmed);
}

void ModelFieldState::type(const QString &text)
{
    m_text = text;
    m_keyboardHighlight = false;
    stopTimer();
    std::weak_ptr<bool> alive = m_alive;
    m_timer = waitClock().schedule(waitClock().nowMicros() + qint64(debounceMs) * 1000, [this, alive] {
        if (alive.expired())
            return;
        // The timer has fired, so its id is cleared before commitModel, which would otherwise
        // cancel it.
        m_timer = 0;
        commitModel();
    });
}

void ModelFieldState::enter(const std::optional<QString> &highlighted)
{
    // The highlight counts only after an arrow key set the flag; without it, Enter commits the
    // typed text.
    if (m_keyboardHighlight && highlighted)
        m_text = *highlighted;
    m_keyboardHighlight = false;
    commitModel();
}

void ModelFieldState::pick(const QString &modelId)
{
    m_text = modelId;
    m_keyboardHighlight = false;
    commitModel();
}

bool ModelFieldState::arrowKey(bool listShown)
{
    if (listShown && !m_keyboardHighlight) {
        m_keyboardHighlight = true;
        return true;
    }
    return false;
}

void ModelFieldState::focusChanged(bool hasFocus)
{
    m_keyboardHighlight = false;
    if (!hasFocus)
        commitModel();
}

} // namespace quorvel
