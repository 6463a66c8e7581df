// The list under the pointer: a click opens an app or folds a folder, a right click opens
// the row's menu, and a press moved past the drag distance drags an app or folder to the
// place the drop mark shows, scrolling the list near its edges.
#include "app/ui/shell/sidebar_list.h"

#include "app/ui/core/animation.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/drag_label.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/sidebar_menus.h"
#include "app/ui/shell/sidebar_row_widgets.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace quorvel {

QString SidebarList::draggedKey() const
{
    if (!m_dragged)
        return {};
    return std::holds_alternative<TrackedApp>(*m_dragged)
        ? QStringLiteral("app ") + std::get<TrackedApp>(*m_dragged).id
        : QStringLiteral("folder ") + std::get<FolderRecord>(*m_dragged).id;
}

void SidebarList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && !m_dragged) {
        // A row's menu opens at the pointer.
        const std::optional<SidebarRow> row = rowOf(keyAt(event->position().toPoint()));
        const auto anchor = menuAnchorAt(this, event->globalPosition().toPoint());
        if (row && anchor)
            showSidebarRowMenu(this, m_shell, *row, *anchor);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressAt = event->position().toPoint();
    m_pressKey = keyAt(*m_pressAt);
}

void SidebarList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (!m_dragged && m_pressAt && !m_pressKey.isEmpty() &&
        (point - *m_pressAt).manhattanLength() >= QApplication::startDragDistance() && !m_shell->isSidebarSearching())
        startDrag();
    if (!m_dragged)
        return;
    moveDragLabel(event->globalPosition().toPoint());
    if (QScrollArea *area = scrollArea()) {
        m_pointerInView = mapTo(area->viewport(), point);
        if (!m_scrollWait->isActive() && scrollStepTowardsPointer())
            m_scrollWait->start(std::chrono::milliseconds(scrollStepTime));
    }
    updateMark(point);
}

bool SidebarList::scrollStepTowardsPointer()
{
    QScrollArea *area = scrollArea();
    if (!area || !m_pointerInView)
        return false;
    const int half = scrollProbe / 2;
    const int height = area->viewport()->height();
    int overreach = 0;
    if (m_pointerInView->y() + half > height)
        overreach = m_pointerInView->y() + half - height;
    else if (m_pointerInView->y() - half < 0)
        overreach = m_pointerInView->y() - half;
    const int step = std::clamp(overreach, -scrollStep, scrollStep);
    QScrollBar *bar = area->verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + step);
    if (std::abs(bar->value() - before) < 1)
        return false;
    // The rows moved under the still pointer: the mark follows them.
    updateMark(mapFrom(area->viewport(), *m_pointerInView));
    return true;
}

void SidebarList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QString pressed = m_pressKey;
    m_pressAt.reset();
    m_pressKey.clear();
    if (m_dragged) {
        endDrag(true);
        return;
    }
    if (!pressed.isEmpty() && keyAt(event->position().toPoint()) == pressed) {
        if (auto *row = qobject_cast<SidebarAppRow *>(rowWidget(pressed)))
            row->open();
        else if (const std::optional<SidebarRow> row = rowOf(pressed); row && std::holds_alternative<FolderRow>(*row))
            m_shell->toggleFolderFolded(std::get<FolderRow>(*row).folder);
    }
}

void SidebarList::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_dragged)
        endDrag(false);
}

void SidebarList::startDrag()
{
    const std::optional<SidebarRow> row = rowOf(m_pressKey);
    if (!row)
        return;
    QString name;
    AppIcon icon = AppIcon::folder;
    if (const auto *app = std::get_if<AppRow>(&*row)) {
        m_dragged = SidebarItem(app->app);
        name = app->app.name;
        icon = AppIcon::genericApp;
    } else if (const auto *folder = std::get_if<FolderRow>(&*row)) {
        m_dragged = SidebarItem(folder->folder);
        name = folder->folder.name;
    } else {
        return; // a group row is no drag source
    }
    // The pointer carries the item's icon and name, in the window's overlay.
    m_feedback = new OverlayLayer(this, OverlayLayer::Kind::passive);
    m_feedback->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *leading = new IconTile(icon, std::holds_alternative<TrackedApp>(*m_dragged) ? 20 : 18);
    m_label = new DragLabel(leading, name, m_feedback);
    m_feedback->resize(m_label->size()); // placed at the pointer by the move that started the drag
    m_label->show();
    m_feedback->show();
    if (const auto *app = std::get_if<TrackedApp>(&*m_dragged))
        m_shell->setDraggedApp(*app);
    else
        m_shell->setFolderDragging(true);
    dimDraggedRow();
}

void SidebarList::moveDragLabel(const QPoint &globalPointer)
{
    if (!m_feedback || !m_label)
        return;
    // The layer covers the label only, so taking it away at the drop repaints that box
    // and not the whole window. The label places itself as if its layer filled the window.
    QWidget *window = m_feedback->parentWidget();
    const QPoint areaOrigin = m_feedback->overlay()->area().topLeft();
    m_label->followPointer(window->mapFromGlobal(globalPointer) - areaOrigin);
    m_feedback->setGeometry(QRect(areaOrigin + m_label->pos(), m_label->size()));
    m_label->move(0, 0);
}

void SidebarList::dimDraggedRow()
{
    if (QWidget *row = m_dragged ? m_pieces.value(draggedKey()) : nullptr; row && !row->graphicsEffect()) {
        // The dragged row keeps its place at 40 %.
        auto *effect = new QGraphicsOpacityEffect(row);
        effect->setOpacity(0.4);
        row->setGraphicsEffect(effect);
    }
}

void SidebarList::updateMark(const QPoint &point)
{
    std::optional<Mark> mark;
    const QString key = keyAt(point);
    if (!key.isEmpty() && m_dragged) {
        const std::optional<SidebarRow> row = rowOf(key);
        const QRect box = rowBox(key);
        const bool lowerHalf = point.y() - box.y() > box.height() / 2.0;
        if (row && treeDropChanges(m_shell->appTree(), *m_dragged, *row, lowerHalf)) {
            const bool into = std::holds_alternative<TrackedApp>(*m_dragged) && !std::holds_alternative<AppRow>(*row);
            mark = Mark{key, lowerHalf,
                        into            ? TreeDropPosition::into
                            : lowerHalf ? TreeDropPosition::after
                                        : TreeDropPosition::before};
        }
    }
    const bool same = (!mark && !m_mark) ||
        (mark && m_mark && mark->key == m_mark->key && mark->position == m_mark->position &&
         mark->lowerHalf == m_mark->lowerHalf);
    if (!same)
        setMark(mark);
}

void SidebarList::setMark(const std::optional<Mark> &mark)
{
    // Only the boxes the mark leaves and takes are painted again, not every row in view.
    update(m_markBox);
    m_mark = mark;
    m_markBox = markBox();
    update(m_markBox);
}

QRect SidebarList::markBox() const
{
    const int index = m_mark ? indexOf(m_mark->key) : -1;
    return index < 0 ? QRect() : boxAt(index);
}

void SidebarList::endDrag(bool drop)
{
    const std::optional<Mark> mark = m_mark;
    const std::optional<SidebarItem> dragged = m_dragged;
    // Taken before the drag ends: the empty groups shown for it go with it.
    const std::optional<SidebarRow> target = drop && mark ? rowOf(mark->key) : std::nullopt;
    m_dragged.reset();
    setMark(std::nullopt);
    m_pointerInView.reset();
    m_scrollWait->stop();
    delete m_feedback.data();
    if (dragged && std::holds_alternative<TrackedApp>(*dragged))
        m_shell->setDraggedApp(std::nullopt);
    else
        m_shell->setFolderDragging(false);
    for (const QPointer<QWidget> &piece : std::as_const(m_pieces))
        if (piece && piece->graphicsEffect())
            piece->setGraphicsEffect(nullptr);
    if (target && dragged)
        m_shell->dropChangesOnRow(*dragged, *target, mark->lowerHalf);
}

void SidebarList::paintEvent(QPaintEvent *)
{
    if (!m_mark)
        return;
    const int index = indexOf(m_mark->key);
    if (index < 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = boxAt(index);
    if (m_mark->position == TreeDropPosition::into) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteSelectedFill(this));
        painter.drawRoundedRect(QRectF(box), 8, 8);
        return;
    }
    const int y = m_mark->position == TreeDropPosition::before ? box.top() : box.bottom() - 1;
    painter.fillRect(QRect(box.left() + 6, y, box.width() - 12, 2), paletteText(this));
}

} // namespace quorvel
