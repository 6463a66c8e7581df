#pragma once

// What the small callbacks of widgets do to their widget's state: rebuild while
// the widget is still in the screen tree, the active flag of pointer-tracking widgets,
// the outgoing child of a cross-fade, and the arrow keys of a text field with choices.
// The widgets themselves come with the shared widgets; these rules need none.

#include "app/core/util/reactive_value.h"

#include <functional>
#include <optional>
#include <utility>

namespace quorvel {

// A widget's state: whether it is mounted, and how to ask for its rebuild.
class WidgetState
{
public:
    WidgetState(std::function<bool()> mounted, std::function<void()> rebuild)
        : m_mounted(std::move(mounted))
        , m_rebuild(std::move(rebuild))
    {}

    bool isMounted() const { return m_mounted && m_mounted(); }

    // The listener of a value the widget shows: rebuild, changing no field. Nothing
    // once the widget has left the screen tree.
    void onChange()
    {
        if (isMounted())
            m_rebuild();
    }

protected:
    void rebuild() { m_rebuild(); }

private:
    std::function<bool()> m_mounted;
    std::function<void()> m_rebuild;
};

// The twin pointer-tracking widgets: their active flag lives only here.
class PointerTrackingState : public WidgetState
{
public:
    using WidgetState::WidgetState;

    bool isActive() const { return m_active; }
    void activate()
    {
        m_active = true;
        rebuild();
    }
    // A deactivation after the widget left the screen tree changes nothing.
    void deactivate()
    {
        if (!isMounted())
            return;
        m_active = false;
        rebuild();
    }

private:
    bool m_active = false;
};

enum class AnimationStatus { dismissed, forward, reverse, completed };

// A cross-fading widget holds at most one outgoing child until its fade completes.
template <typename Child>
class CrossFadeState : public WidgetState
{
public:
    using WidgetState::WidgetState;

    const std::optional<Child> &outgoing() const { return m_outgoing; }
    void setOutgoing(Child child) { m_outgoing = std::move(child); }

    void onAnimationStatus(AnimationStatus status)
    {
        if (status != AnimationStatus::completed || !m_outgoing || !isMounted())
            return;
        m_outgoing.reset();
        rebuild();
    }

private:
    std::optional<Child> m_outgoing;
};

enum class KeyAnswer { handled, ignored };

// The arrow keys of a text field with a list of choices: a press of arrow down or up
// opens the list once while choices may show; everything else is left to the field.
KeyAnswer choiceFieldKey(int key, bool isRelease, bool choicesAllowed, ReactiveValue<bool> &open);

} // namespace quorvel
