#include "app/ui/controls/menu_button.h"

#include "app/ui/core/label_metrics.h"
#include "app/ui/marks/hover_hint.h"

#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

namespace quorvel {

MenuButton::MenuButton(QWidget *child, EntryBuilder entries, ChoiceHandler onChosen, MenuOptions options,
                       const QString &hint, QWidget *parent)
    : PressableControl(nullptr, parent)
    , m_child(child)
    , m_entries(std::move(entries))
    , m_onChosen(std::move(onChosen))
    , m_options(std::move(options))
{
    // Only a child needs placing: a button that draws its mark has no layout to make,
    // activate and lay out.
    if (m_child) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(haloMargin, haloMargin, haloMargin, haloMargin);
        m_child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(m_child);
    }
    if (!hint.isEmpty())
        m_hint = new HoverHint(this, hint);
    setAction([this] { openMenu(); });
}

std::optional<MenuAnchor> MenuButton::menuAnchor() const
{
    AppOverlay *overlay = AppOverlay::of(const_cast<MenuButton *>(this));
    if (!overlay || !isVisible() || width() <= 0 || height() <= 0 || !overlay->window()->isVisible())
        return std::nullopt;
    const QPoint topLeft = mapTo(overlay->window(), QPoint(0, 0));
    return MenuAnchor::ofRect(QRect(topLeft, size()), overlay->area().size());
}

QCoro::Task<void> MenuButton::openMenu()
{
    const std::optional<MenuAnchor> anchor = menuAnchor();
    if (!anchor)
        co_return;
    QPointer<MenuButton> self = this;
    // Built now, not when the button was made.
    const std::optional<QVariant> chosen = co_await showMenuAt(this, m_entries(), *anchor, m_options);
    if (chosen && self && self->isVisible() && self->m_onChosen)
        self->m_onChosen(*chosen);
}

void MenuButton::setMark(const QString &mark)
{
    m_mark = mark;
    m_markHint.reset();
    if (accessibleName().isEmpty() || accessibleName() == m_mark)
        setAccessibleName(mark);
    updateGeometry();
    update();
}

QSize MenuButton::sizeHint() const
{
    QSize inner(24, 24);
    if (m_child)
        inner = m_child->sizeHint();
    else if (!m_mark.isEmpty()) {
        if (!m_markHint || m_markFont != font()) {
            m_markFont = font();
            m_markHint = plainLabelHint(fontMetrics(), m_mark, false);
        }
        inner = *m_markHint;
    }
    return inner + QSize(2 * haloMargin, 2 * haloMargin);
}

QSize MenuButton::minimumSizeHint() const
{
    // A one-line text asks for no less than its whole size, as its label would.
    if (!m_child && !m_mark.isEmpty())
        return sizeHint();
    // Without a child, no less than its halo, as the margins of a layout would ask.
    if (!m_child)
        return QSize(2 * haloMargin, 2 * haloMargin);
    return PressableControl::minimumSizeHint();
}

void MenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHoverLayers(painter, boxShape().path(boxRect()));
    paintFocusHalo(painter);
    painter.end();
    if (!m_mark.isEmpty()) {
        // Over the halo, where a child label would lie, drawn as it draws a plain text: by a
        // painter of its own, in the state a label's starts in.
        QPainter text(this);
        const QRect inner = rect().adjusted(haloMargin, haloMargin, -haloMargin, -haloMargin);
        const Qt::LayoutDirection direction = m_mark.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const int flags = int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)) |
            (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        style()->drawItemText(&text, inner, flags, palette(), isEnabled(), m_mark, QPalette::WindowText);
    }
}

} // namespace quorvel
