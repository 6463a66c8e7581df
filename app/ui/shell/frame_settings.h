#pragma once
// The frame's four layout values and their setters. The values belong to the shell and chat
// controllers, and each controller is the one writer of its values: a setter here hands the
// value to its controller, which sets it, so the screen follows at once, then writes the
// preference (a failed write is one error notice; the shown value keeps the new value).
// The border drags keep their start pair here between start and end; while a drag lasts
// the shown value moves without being saved.
#include "app/core/util/reactive_value.h"
#include "app/ui/shell/frame_layout.h"

#include <QObject>

#include <optional>

namespace quorvel {

class ChatController;
class ShellController;

using OptionalWidth = std::optional<double>;

// Where the frame's values live (owned by their controllers, never by the frame).
struct FrameValues
{
    ReactiveValue<bool> *sidebarFolded = nullptr;
    ReactiveValue<OptionalWidth> *sidebarWidth = nullptr;
    ReactiveValue<bool> *chatOpen = nullptr;
    ReactiveValue<OptionalWidth> *chatWidth = nullptr;
};

class FrameSettings : public QObject
{
    Q_OBJECT
public:
    FrameSettings(ShellController *shell, ChatController *chat, QObject *parent = nullptr);

    const FrameValues &values() const { return m_values; }
    bool sidebarFolded() const { return m_values.sidebarFolded->value(); }
    OptionalWidth sidebarWidth() const { return m_values.sidebarWidth->value(); }
    bool chatOpen() const { return m_values.chatOpen->value(); }
    OptionalWidth chatWidth() const { return m_values.chatWidth->value(); }

    // The layout of a window this wide, from the values as they are now.
    FrameLayout layoutFor(double windowWidth) const;

    void setSidebarFolded(bool folded);
    void setSidebarWidth(OptionalWidth width);
    void setChatWidth(OptionalWidth width);
    void setChatOpen(bool open);
    void toggleSidebarFolded() { setSidebarFolded(!sidebarFolded()); }
    void toggleChatOpen() { setChatOpen(!chatOpen()); }

    // The sidebar border: dx is the pointer's distance from where the drag started.
    void startSidebarDrag(double windowWidth);
    void moveSidebarDrag(double dx, double windowWidth);
    void endSidebarDrag();
    // The chat border (dragging left widens the chat).
    void startChatDrag(double windowWidth);
    void moveChatDrag(double dx, double windowWidth);
    void endChatDrag();
    bool dragging() const { return m_sidebarDrag.has_value() || m_chatDrag.has_value(); }

private:
    struct DragStart
    {
        double width = 0;
        OptionalWidth value;
    };

    ShellController *m_shell;
    ChatController *m_chat;
    FrameValues m_values;
    std::optional<DragStart> m_sidebarDrag;
    std::optional<DragStart> m_chatDrag;
};

} // namespace quorvel
