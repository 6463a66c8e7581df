#pragma once

#include "app/core/records/screen_context.h"
#include "app/core/util/enums.h"
#include "app/core/util/reactive_value.h"

#include <QSet>
#include <QString>

#include <optional>

namespace quorvel {

// Where a focus comes from: a direction of an idea, or a notice the user clicked.
QUORVEL_ENUM(EKeywordFocus, direction, notice)

// Keywords the user is sent to (from a rank notice, say): the app, the keys of the
// keywords, and the label the shell shows for the focus.
struct KeywordFocus
{
    QString appId;
    QSet<QString> keys;
    QString label;
    EKeywordFocus kind = EKeywordFocus::notice;
    bool operator==(const KeywordFocus &) const = default;
};

// The one shared value of the keyword focus, empty until something asks for a focus.
class KeywordFocusHolder
{
public:
    ReactiveValue<std::optional<KeywordFocus>> &focus() { return m_focus; }
    // Removes every listener of the value.
    void dispose() { QObject::disconnect(&m_focus, &SharedValueBase::changed, nullptr, nullptr); }

private:
    ReactiveValue<std::optional<KeywordFocus>> m_focus;
};

// The one shared value of what the user looks at: the shell sets it when an app opens,
// the workspace as the user moves in it, the chat reads it.
class ScreenContextHolder
{
public:
    ReactiveValue<ScreenContext> &context() { return m_context; }
    // Removes every listener of the value.
    void dispose() { QObject::disconnect(&m_context, &SharedValueBase::changed, nullptr, nullptr); }

private:
    ReactiveValue<ScreenContext> m_context;
};

} // namespace quorvel
