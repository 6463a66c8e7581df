/*
 * Reads the frame's values through pointers into the two controllers, so both must outlive this
 * object. A plain change goes through a controller setter; a border drag writes the reactive value
 * on each move and uses the setter at its end, if the width really changed. Moves and ends without
 * a start do nothing.
 */
#include "app/ui/shell/frame_settings.h"

#include "app/core/controllers/chat_controller.h"
#include "app/ui/shell/shell_controller.h"

#include <cmath>

namespace quorvel {

FrameSettings::FrameSettings(ShellController *shell, ChatController *chat, QObject *parent)
    : QObject(parent)
    , m_shell(shell)
    , m_chat(chat)
    , m_values{&shell->sidebarFolded, &shell->sidebarWidth, &chat->panelOpen, &chat->panelWidth}
{}

FrameLayout FrameSettings::layoutFor(double windowWidth) const
{
    const bool narrow = isNarrowWindow(windowWidth);
    return computeFrameLayout(windowWidth, foldedSidebarWidthValue, sidebarFolded(), sidebarWidth(), chatOpen(),
                              chatWidth(), narrow);
}

void FrameSettings::setSidebarFolded(bool folded)
{
    m_shell->setSidebarFolded(folded);
}

void FrameSettings::setSidebarWidth(OptionalWidth width)
{
    m_shell->setSidebarWidth(width);
}

void FrameSettings::setChatWidth(OptionalWidth width)
{
    m_chat->setChatPanelWidth(width);
}

void FrameSettings::setChatOpen(bool open)
{
    m_chat->setChatPanelOpen(open);
}

void FrameSettings::startSidebarDrag(double windowWidth)
{
    // The pair can differ: a stored 440 may be shown as 389. Moves count from the shown width,
    // while the stored value is what an abandoned drag puts back.
    m_sidebarDrag = DragStart{layoutFor(windowWidth).sidebarWidth, sidebarWidth()};
}

void FrameSettings::moveSidebarDrag(double dx, double windowWidth)
{
    if (!m_sidebarDrag)
        return;
    const FrameLayout layout = layoutFor(windowWidth);
    const SidebarDragResult result = sidebarWidthAfterDrag(m_sidebarDrag->width + dx, m_sidebarDrag->value, layout);
    // Set directly, so a move saves no width. The fold has no such path, so its setter is called
    // just when the state flips, not on each move.
    m_values.sidebarWidth->set(result.width);
    if (result.folded != sidebarFolded())
        setSidebarFolded(result.folded);
}

void FrameSettings::endSidebarDrag()
{
    if (!m_sidebarDrag)
        return;
    const DragStart start = *m_sidebarDrag;
    m_sidebarDrag.reset();
    // A drag that ends folded has no width to save: the folding move put the starting value back.
    if (sidebarFolded())
        return;
    const OptionalWidth now = sidebarWidth();
    // Under half a pixel counts as no move and restores the stored value, which may be none, so a
    // mere click does not fix the default as a preference.
    if (now && std::abs(*now - start.width) >= 0.5)
        setSidebarWidth(std::floor(*now));
    else
        m_values.sidebarWidth->set(start.value);
}

void FrameSettings::startChatDrag(double windowWidth)
{
    m_chatDrag = DragStart{layoutFor(windowWidth).chatWidth, chatWidth()};
}

void FrameSettings::moveChatDrag(double dx, double windowWidth)
{
    if (!m_chatDrag)
        return;
    // The chat lies right of its border, hence the minus: from 380, a dx of -40 gives 420.
    m_values.chatWidth->set(clampChatWidth(m_chatDrag->width - dx, layoutFor(windowWidth)));
}

void FrameSettings::endChatDrag()
{
    if (!m_chatDrag)
        return;
    const DragStart start = *m_chatDrag;
    m_chatDrag.reset();
    const OptionalWidth now = chatWidth();
    if (now && std::abs(*now - start.width) >= 0.5)
        setChatWidth(std::floor(*now));
    else
        m_values.chatWidth->set(start.value);
}

} // namespace quorvel
