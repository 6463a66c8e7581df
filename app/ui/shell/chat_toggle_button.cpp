/*
 * A plain function turns three facts about the chat into a face, and the button applies that face
 * to its hint, dot, ring and painting. Any change in the controller's shared values, and a change
 * of language, leads to refresh, which works the face out from scratch. Pressing only toggles the
 * panel in the controller; the new look comes back through the panel's change signal.
 */
#include "app/ui/shell/chat_toggle_button.h"

#include "app/core/controllers/chat_controller.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/marks/unread_dot.h"
#include "app/ui/shared/translation_provider.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

// The first matching state wins. With the panel shut, an unread chat and a running answer together
// give the dot and the new-answer hint but no ring; with the panel open the hint stays the plain
// toggle one.
ChatToggleFace chatToggleFace(bool panelOpen, bool anyUnread, bool answering)
{
    ChatToggleFace face;
    if (panelOpen) {
        face.selected = true;
        face.strongIcon = true;
    } else if (anyUnread) {
        face.hint = ChatToggleFace::Hint::newAnswer;
        face.dot = true;
        face.strongIcon = true;
    } else if (answering) {
        face.hint = ChatToggleFace::Hint::answering;
        face.ring = true;
    }
    return face;
}

ChatToggleButton::ChatToggleButton(ChatController *chat, QWidget *parent)
    : PressableControl([chat] { chat->toggleChatPanel(); }, parent)
    , m_chat(chat)
    , m_dot(new UnreadDot(true, this))
    , m_ring(new BusySpinner(int(side) - 4, this))
    , m_hint(new HoverHint(this))
{
    // Kept by this name when the strip around it is laid out again.
    setObjectName(QStringLiteral("chatToggle"));
    setFixedSize(sizeHint());
    const QRectF box = boxRect();
    // Places a mark of ringedSide so that it sticks out one pixel past the box's right and top
    // edges.
    m_dot->move(int(box.right()) - UnreadDot::ringedSide + 1, int(box.top()) - 1);
    m_ring->move(int(box.center().x() - m_ring->width() / 2.0), int(box.center().y() - m_ring->height() / 2.0));
    for (SharedValueBase *value :
         std::initializer_list<SharedValueBase *>{&chat->panelOpen, &chat->unreadChats, &chat->answeringChatId})
        connect(value, &SharedValueBase::changed, this, &ChatToggleButton::refresh);
    // The signals report later changes only, so the first face has to be set by hand, once the
    // dot, ring and hint exist.
    refresh();
}

QSize ChatToggleButton::sizeHint() const
{
    // Leaves haloMargin on both sides of the 32-wide box, room for the focus halo painted outside
    // it.
    const int length = int(std::ceil(side)) + 2 * haloMargin;
    return QSize(length, length);
}

SurfaceShape ChatToggleButton::boxShape() const
{
    // A corner radius of 9.6 for the side of 32.
    return SurfaceShape::rounded(0.3 * side);
}

void ChatToggleButton::refresh()
{
    // A change can still arrive after the controller is disposed; its values are then left unread
    // and the last face stays.
    if (m_chat->isDisposed())
        return;
    m_face = chatToggleFace(m_chat->panelOpen.value(), !m_chat->unreadChats.value().isEmpty(),
                            m_chat->answeringChatId.value().has_value());
    // Looked up on each call, so that a change of language reaches the hint and the accessible
    // name.
    const texts::Translations &texts = texts::uiTextsOf(this);
    const QString hint = m_face.hint == ChatToggleFace::Hint::newAnswer ? texts.chat().toggleNew()
        : m_face.hint == ChatToggleFace::Hint::answering                ? texts.chat().toggleAnswering()
                                                                        : texts.chat().toggle();
    m_hint->setText(hint);
    setAccessibleName(hint);
    m_dot->setVisible(m_face.dot);
    m_ring->setVisible(m_face.ring);
    update();
}

void ChatToggleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = boxShape().path(boxRect());
    // Painted from the bottom up: selection, hover, icon, halo. A fill drawn later would cover the
    // icon.
    if (m_face.selected)
        painter.fillPath(shape, paletteSelectedFill(this));
    paintHoverLayers(painter, shape);
    // About 16.6 pixels for the side of 32.
    const double icon = 0.52 * side;
    const QPointF centre = boxRect().center();
    paintIcon(painter, AppIcon::chat, QRectF(centre.x() - icon / 2, centre.y() - icon / 2, icon, icon),
              m_face.strongIcon ? paletteText(this) : paletteTextSecondary(this));
    paintFocusHalo(painter);
}

void ChatToggleButton::changeEvent(QEvent *event)
{
    PressableControl::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

} // namespace quorvel
