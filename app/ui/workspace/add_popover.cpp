/*
 * Opens and closes a panel hung under a button. Outside the destructor, opening and closing go
 * through setOpen: the button's toggle, a press outside, Escape, the first show and hiding all end
 * there. While the panel is open, an application-wide event filter watches for the closing inputs,
 * and placeDropDown runs again when this widget moves or resizes, the overlay's area changes or
 * the content asks for a new layout. The panel is made anew at each opening, so the content
 * builder runs once per opening.
 */
#include "app/ui/workspace/add_popover.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/after_frame.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/theme_scope.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace quorvel {

namespace {

// The drop-down's panel: the popover surface with a one-pixel border, corners of 16.
class AddDropDown : public OverlayLayer
{
public:
    explicit AddDropDown(QWidget *opener) : OverlayLayer(opener, Kind::passive)
    {
        setObjectName(QStringLiteral("addDropDown"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(AddPopover::padding, AddPopover::padding, AddPopover::padding, AddPopover::padding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(paletteBorder(this), 1));
        painter.setBrush(palettePopoverSurface(this));
        // Inset by half a pixel, the one-pixel line covers whole pixels and stays inside the
        // widget instead of being cut at its edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

} // namespace

AddPopover::AddPopover(bool compact, ContentBuilder content, bool openAtOnce, std::function<void()> onOpened,
                       QWidget *parent)
    : QWidget(parent)
    , m_build(std::move(content))
    , m_openAtOnce(openAtOnce)
    , m_onOpened(std::move(onOpened))
{
    setObjectName(QStringLiteral("addPopover"));
    const QString add = texts::currentTranslations().common().add();
    PillButtonOptions options;
    if (compact)
        options.hint = add;
    // Compact: the plus alone, the word in the tooltip.
    m_button = new PillButton(
        compact ? QStringLiteral("+") : add, [this] { toggle(); }, options, this);
    m_button->setObjectName(QStringLiteral("addPopoverButton"));
    auto *row = new QVBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

AddPopover::~AddPopover()
{
    qApp->removeEventFilter(this);
    if (m_drop)
        m_drop->close();
}

void AddPopover::setOpen(bool open)
{
    // Past this check a closing call has a visible drop-down, so m_drop needs no null check below.
    // It also lets hideEvent call in when nothing is open.
    if (open == isOpen())
        return;
    if (!open) {
        qApp->removeEventFilter(this);
        m_drop->close();
        m_button->setSelected(false);
        return;
    }
    m_drop = new AddDropDown(this);
    m_content = m_build ? m_build(m_drop) : nullptr;
    if (m_content)
        m_drop->layout()->addWidget(m_content);
    // The height comes from the panel's sizeHint, so the content must be in the layout first.
    // Placing before show keeps the panel from appearing elsewhere for a moment.
    placeDropDown();
    m_drop->show();
    m_drop->raise();
    m_button->setSelected(true);
    qApp->installEventFilter(this);
    // The drop-down is the connection's context object, so the connection ends with it.
    if (AppOverlay *overlay = m_drop->overlay())
        connect(overlay, &AppOverlay::areaChanged, m_drop, [this] { placeDropDown(); });
}

void AddPopover::placeDropDown()
{
    AppOverlay *overlay = m_drop ? m_drop->overlay() : nullptr;
    if (!overlay)
        return;
    const QRect area = overlay->area();
    // An area 1000 wide gives 620, one 500 wide gives 468. With the button's bottom right corner
    // at (900, 60), the first lands at x 280, y 66.
    const int width = std::min(mostWidth, area.width() - sideRoom);
    const int height = m_drop->sizeHint().height();
    const QPoint bottomRight = m_button->mapTo(overlay->window(), QPoint(m_button->width(), m_button->height()));
    m_drop->setGeometry(bottomRight.x() - width, bottomRight.y() + dropGap, width, height);
}

bool AddPopover::dropDownOnTop() const
{
    AppOverlay *overlay = m_drop ? m_drop->overlay() : nullptr;
    if (!overlay)
        return false;
    const QList<OverlayLayer *> layers = overlay->layers();
    // Walks from the end of the list, the top, down to the drop-down. Hidden layers are passed
    // over.
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        if (*it == m_drop)
            return true;
        // A dialog, or a menu opened from the drop-down, stands over it; a notice does not.
        const bool fromDrop = (*it)->opener() && m_drop->isAncestorOf((*it)->opener());
        if ((*it)->isVisible() && ((*it)->kind() == OverlayLayer::Kind::modal || fromDrop))
            return false;
    }
    return false;
}

bool AddPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (!isOpen())
        return false;
    // The content laid itself out anew (the add line put its buttons under its field):
    // the drop-down takes its new height.
    if (watched == m_drop && event->type() == QEvent::LayoutRequest) {
        placeDropDown();
        return false;
    }
    // Input reaches the window before its widgets; it may also be sent to a widget straight
    // away. Closing twice does nothing more, so both are watched.
    auto *seenAt = qobject_cast<QWindow *>(watched);
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool atOurWindow =
        seenAt ? seenAt == m_drop->window()->windowHandle() : widget && widget->window() == m_drop->window();
    if (!atOurWindow)
        return false;
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        dropDownOnTop()) {
        // Returning true consumes the key, so the same Escape does not go on to act on something
        // else.
        setOpen(false);
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // A press on the button counts as inside: closing here would let the button's own toggle
        // open the drop-down again. The press is passed on in either case.
        const bool inGroup = m_button->rect().contains(m_button->mapFromGlobal(global)) ||
            m_drop->rect().contains(m_drop->mapFromGlobal(global));
        if (!inGroup && dropDownOnTop())
            setOpen(false);
    }
    return false;
}

void AddPopover::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_openAtOnce)
        return;
    // Cleared before the wait, so a second show does not ask for another opening.
    m_openAtOnce = false;
    // Once the page is laid out, so the drop-down hangs from where the button ends up.
    QPointer<AddPopover> self(this);
    runAfterNextPaint(this, [self] {
        // If the popover is gone or hidden by the time of the paint, the drop-down stays shut and
        // m_onOpened is not called.
        if (!self || !self->isVisible())
            return;
        self->setOpen(true);
        if (self->m_onOpened)
            self->m_onOpened();
    });
}

void AddPopover::moveEvent(QMoveEvent *event)
{
    // The drop-down is placed in window coordinates, so it has to be moved along with the button.
    QWidget::moveEvent(event);
    if (isOpen())
        placeDropDown();
}

void AddPopover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isOpen())
        placeDropDown();
}

void AddPopover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    setOpen(false);
}

} // namespace quorvel
