#include "app/ui/shell/frame_settings.h"

#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"

#include <cmath>
#include <exception>

namespace quorvel {

FrameSettings::FrameSettings(FrameValues values, PreferencesAccess *preferences, NoticeService *notices,
                             QObject *parent)
    : QObject(parent)
    , m_values(std::move(values))
    , m_preferences(preferences)
    , m_notices(notices)
{}

FrameLayout FrameSettings::layoutFor(double windowWidth) const
{
    const bool narrow = isNarrowWindow(windowWidth);
    return computeFrameLayout(windowWidth, foldedSidebarWidthValue, sidebarFolded(), sidebarWidth(), chatOpen(),
                              chatWidth(), narrow);
}

void FrameSettings::write(const std::function<void(PreferencesAccess &)> &write)
{
    if (!m_preferences)
        return;
    try {
        write(*m_preferences);
    } catch (const std::exception &error) {
        if (m_notices)
            m_notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
}

void FrameSettings::setSidebarFolded(bool folded)
{
    m_values.sidebarFolded->set(folded);
    write([folded](PreferencesAccess &preferences) {
        preferences.setBool(QString::fromLatin1(framekeys::sidebarFolded), folded);
    });
}

void FrameSettings::setSidebarWidth(OptionalWidth width)
{
    m_values.sidebarWidth->set(width);
    write([width](PreferencesAccess &preferences) {
        const QString key = QString::fromLatin1(framekeys::sidebarWidth);
        if (width)
            preferences.setReal(key, *width);
        else
            preferences.remove(key);
    });
}

void FrameSettings::setChatWidth(OptionalWidth width)
{
    m_values.chatWidth->set(width);
    write([width](PreferencesAccess &preferences) {
        const QString key = QString::fromLatin1(framekeys::chatWidth);
        if (width)
            preferences.setReal(key, *width);
        else
            preferences.remove(key);
    });
}

void FrameSettings::setChatOpen(bool open)
{
    if (chatOpen() == open)
        return;
    m_values.chatOpen->set(open);
    if (open && m_values.markOpenChatRead)
        m_values.markOpenChatRead();
    write([open](PreferencesAccess &preferences) {
        preferences.setBool(QString::fromLatin1(framekeys::chatOpen), open);
    });
}

void FrameSettings::startSidebarDrag(double windowWidth)
{
    m_sidebarDrag = DragStart{layoutFor(windowWidth).sidebarWidth, sidebarWidth()};
}

void FrameSettings::moveSidebarDrag(double dx, double windowWidth)
{
    if (!m_sidebarDrag)
        return;
    const FrameLayout layout = layoutFor(windowWidth);
    const SidebarDragResult result = sidebarWidthAfterDrag(m_sidebarDrag->width + dx, m_sidebarDrag->value, layout);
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
    if (sidebarFolded())
        return;
    const OptionalWidth now = sidebarWidth();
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
