/*
 * Ties a colour rule to a widget through a child object that filters the widget's events and
 * reruns the rule. The text and fill rules write to the widget's palette, which itself raises a
 * palette change, so they compare first and the second pass stops there. A new text ink replaces
 * the earlier one, while followColours and followFillColour add a follower at each call.
 */
#include "app/ui/core/text_colour.h"

#include "app/ui/core/theme_scope.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace quorvel {

namespace {

// Lives as a child of the widget it colours and watches the events that bring a theme.
class ColourFollower : public QObject
{
public:
    ColourFollower(QWidget *widget, std::function<void()> colour) : QObject(widget), m_colour(std::move(colour))
    {
        widget->installEventFilter(this);
    }

    // Marks the follower that followTextColour may replace; fill and other followers leave it
    // false and stay.
    bool inksText = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && (takesNewColours(event) || event->type() == QEvent::Show))
            m_colour();
        // The event goes on to the widget, which still has to handle it.
        return false;
    }

private:
    std::function<void()> m_colour;
};

ColourFollower *textFollowerOf(QWidget *widget)
{
    for (QObject *child : widget->children()) {
        // ColourFollower has no Q_OBJECT, so qobject_cast cannot tell it apart.
        if (auto *found = dynamic_cast<ColourFollower *>(child); found && found->inksText)
            return found;
    }
    return nullptr;
}

} // namespace

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    widget->setPalette(colours);
}

bool takesNewColours(const QEvent *event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange;
}

void followTextColour(QWidget *widget, TextInk ink)
{
    // Two text followers would each answer the same event and set their colours against each
    // other.
    delete textFollowerOf(widget);
    const auto apply = [widget, ink = std::move(ink)] {
        // Setting the same colour again would send the widget another palette change.
        const QColor colour = ink(widget);
        if (widget->palette().color(QPalette::WindowText) != colour)
            setTextColour(widget, colour);
    };
    apply();
    auto *follower = new ColourFollower(widget, apply);
    follower->inksText = true;
}

void followTextColour(QWidget *widget, PaletteRole role)
{
    followTextColour(widget, [role](const QWidget *w) { return paletteOf(w).colour(role); });
}

void followFillColour(QWidget *widget, PaletteRole role)
{
    widget->setAutoFillBackground(true);
    followColours(widget, [widget, role] {
        // Setting the same colour again would send the widget another palette change.
        const QColor colour = paletteOf(widget).colour(role);
        if (widget->palette().color(QPalette::Window) == colour)
            return;
        QPalette colours = widget->palette();
        colours.setColor(QPalette::Window, colour);
        widget->setPalette(colours);
    });
}

void followColours(QWidget *widget, std::function<void()> colour)
{
    colour();
    new ColourFollower(widget, std::move(colour));
}

} // namespace quorvel
