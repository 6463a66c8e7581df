#pragma once
// The frame's four layout values and their setters. The values belong to the shell and chat
// controllers; the frame is handed them and writes them back: a setter first sets the shared
// value, so the screen follows at once, then writes the preference. A failed write is one
// error notice; the shown value keeps the new value. The border drags keep their start pair
// here between start and end.
#include "app/core/util/reactive_value.h"
#include "app/ui/shell/frame_layout.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

class NoticeService;
class PreferencesAccess;

using OptionalWidth = std::optional<double>;

// Where the frame's values live (owned by their controllers, never by the frame).
struct FrameValues
{
    ReactiveValue<bool> *sidebarFolded = nullptr;
    ReactiveValue<OptionalWidth> *sidebarWidth = nullptr;
    ReactiveValue<bool> *chatOpen = nullptr;
    ReactiveValue<OptionalWidth> *chatWidth = nullptr;
    // Marks the chat open now as read; called when the chat opens.
    std::function<void()> markOpenChatRead;
};

// The preference keys the frame writes.
namespace framekeys {
inline constexpr const char *sidebarFolded = "sidebarFolded";
inline constexpr const char *sidebarWidth = "sidebarWidth";
inline constexpr const char *chatOpen = "chatOpen";
inline constexpr const char *chatWidth = "chatWidth";
} // namespace framekeys

class FrameSettings : public QObject
{
    Q_OBJECT
public:
    FrameSettings(FrameValues values, PreferencesAccess *preferences, NoticeService *notices,
                  QObject *parent = nullptr);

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

    void write(const std::function<void(PreferencesAccess &)> &write);

    FrameValues m_values;
    PreferencesAccess *m_preferences;
    NoticeService *m_notices;
    std::optional<DragStart> m_sidebarDrag;
    std::optional<DragStart> m_chatDrag;
};

} // namespace quorvel
