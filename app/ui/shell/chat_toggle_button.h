#pragma once
// The small button that opens and closes the assistant chat, at the right end of the
// workspace's top strip. It follows the chat controller: the panel's open flag, the chats
// with an unseen answer and the answer being produced. With the panel shut an unseen
// answer puts a ringed dot in its corner (and wins over a running answer, which spins a
// ring around the icon); with the panel open it is drawn selected, without dot or ring.
#include "app/ui/controls/pressable_control.h"

namespace quorvel {

class BusySpinner;
class ChatController;
class HoverHint;
class UnreadDot;

// What the button shows for a state.
struct ChatToggleFace
{
    enum class Hint { toggle, newAnswer, answering };
    Hint hint = Hint::toggle;
    bool dot = false;
    bool ring = false;
    bool selected = false;
    bool strongIcon = false; // the main text colour, else the secondary one
    bool operator==(const ChatToggleFace &) const = default;
};

ChatToggleFace chatToggleFace(bool panelOpen, bool anyUnread, bool answering);

class ChatToggleButton : public PressableControl
{
    Q_OBJECT
public:
    static constexpr double side = 32;

    explicit ChatToggleButton(ChatController *chat, QWidget *parent = nullptr);

    ChatToggleFace face() const { return m_face; }
    UnreadDot *dot() const { return m_dot; }
    BusySpinner *ring() const { return m_ring; }
    HoverHint *hint() const { return m_hint; }
    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    ChatController *m_chat;
    ChatToggleFace m_face;
    UnreadDot *m_dot;
    BusySpinner *m_ring;
    HoverHint *m_hint;
};

} // namespace quorvel
