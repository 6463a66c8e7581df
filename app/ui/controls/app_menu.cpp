#include "app/ui/controls/app_menu.h"

#include "app/ui/core/after_frame.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/frosted_glass.h"
#include "app/ui/glass/menu_surface.h"
#include "app/ui/marks/hover_hint.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {
constexpr int menuMinimumWidth = 112;
constexpr int menuMaximumWidth = 280;
// The menu panel's inset around the rows.
constexpr int surfaceInset = 5;
// An entry's icon and the room after it.
constexpr int iconSide = 16;
constexpr int iconGap = 8;
// The divider: a 1-pixel line with room above and below.
constexpr int dividerHeight = 9;

const LogicalFont &entryFont()
{
    static const LogicalFont font(13, 500);
    return font;
}

const LogicalFont &headerFont()
{
    static const LogicalFont font(12.5, 600);
    return font;
}
constexpr double headerHeight = 32;
constexpr double headerMaxWidth = 264;
constexpr double headerPadding = 12;

// Captions and section titles of a menu.
const LogicalFont &noteFont(MenuEntry::Note note)
{
    static const LogicalFont caption(11, 400);
    static const LogicalFont title(11, 600);
    return note == MenuEntry::Note::caption ? caption : title;
}
constexpr double noteMaxWidth = 230;
constexpr double notePadding = 10;
constexpr double tickSide = 15;

// The caption's lines within the widest it may be.
QRectF noteBounds(const MenuEntry &entry, const QWidget *widget)
{
    const LogicalFont &font = noteFont(entry.note);
    const QFontMetricsF metrics(font.font(), widget);
    const double room = noteMaxWidth / font.scale();
    const QRectF text = metrics.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, entry.text);
    return QRectF(0, 0, text.width() * font.scale(), text.height() * font.scale() * 1.08);
}
} // namespace

MenuDivider::MenuDivider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(dividerHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MenuDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(6, dividerHeight / 2, width() - 12, 1), paletteBorder(this));
}

MenuEntryRow::MenuEntryRow(const MenuEntry &entry, bool current, std::function<void()> pick, QWidget *parent)
    : PressableControl(entry.enabled && !entry.header && entry.note == MenuEntry::Note::none ? std::move(pick)
                                                                                             : std::function<void()>(),
                       parent)
    , m_entry(entry)
    , m_current(current)
{
    setAccessibleName(entry.text);
    // Rows keep their height; the column scrolls instead.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!entry.hint.isEmpty())
        m_hint = new HoverHint(this, entry.hint);
}

QSize MenuEntryRow::sizeHint() const
{
    if (m_entry.header) {
        const double width =
            std::min(headerMaxWidth, headerPadding + headerFont().horizontalAdvance(m_entry.text) + headerPadding);
        return QSize(int(std::ceil(width)) + 2 * haloMargin, int(headerHeight) + 2 * haloMargin);
    }
    if (m_entry.note != MenuEntry::Note::none) {
        const QRectF text = noteBounds(m_entry, this);
        return QSize(int(std::ceil(notePadding + text.width() + notePadding)) + 2 * haloMargin,
                     int(std::ceil(4 + text.height() + 4)) + 2 * haloMargin);
    }
    const double width = 10 + (m_entry.tick ? iconSide + iconGap : 0) + (m_entry.icon ? iconSide + iconGap : 0) +
        entryFont().horizontalAdvance(m_entry.text) + 10;
    const double height = 7 + entryFont().height() + 7;
    return QSize(int(std::ceil(width)) + 2 * haloMargin, int(std::ceil(height)) + 2 * haloMargin);
}

void MenuEntryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    if (m_entry.header) {
        const LogicalFont &font = headerFont();
        const QFontMetricsF metrics(font.font(), this);
        const double room = (std::min(box.width(), headerMaxWidth) - 2 * headerPadding) / font.scale();
        painter.setPen(paletteText(this));
        font.drawText(painter,
                      QPointF(box.left() + headerPadding, box.center().y() + font.ascent() - font.height() / 2),
                      metrics.elidedText(m_entry.text, Qt::ElideRight, room));
        return;
    }
    if (m_entry.note != MenuEntry::Note::none) {
        const LogicalFont &font = noteFont(m_entry.note);
        painter.setPen(paletteTextSecondary(this));
        painter.setFont(font.font());
        painter.save();
        painter.translate(box.left() + notePadding, box.top() + 4);
        painter.scale(font.scale(), font.scale());
        painter.drawText(QRectF(0, 0, noteMaxWidth / font.scale(), 1e6), Qt::TextWordWrap, m_entry.text);
        painter.restore();
        return;
    }
    const QPainterPath shape = boxShape().path(box);
    if (m_current)
        painter.fillPath(shape, paletteSelectedFill(this));
    paintHoverLayers(painter, shape);
    const QColor colour = m_entry.enabled ? paletteText(this) : paletteMuted(this);
    double left = box.left() + 10;
    if (m_entry.tick) {
        if (*m_entry.tick)
            paintIcon(painter, AppIcon::check,
                      QRectF(left + (iconSide - tickSide) / 2, box.center().y() - tickSide / 2, tickSide, tickSide),
                      colour);
        left += iconSide + iconGap;
    }
    if (m_entry.icon) {
        const QColor iconColour = m_entry.enabled && m_entry.secondaryIcon ? paletteTextSecondary(this) : colour;
        paintIcon(painter, *m_entry.icon, QRectF(left, box.center().y() - iconSide / 2.0, iconSide, iconSide),
                  iconColour);
        left += iconSide + iconGap;
    }
    painter.setPen(colour);
    const LogicalFont &font = entryFont();
    font.drawText(painter, QPointF(left, box.center().y() + font.ascent() - font.height() / 2), m_entry.text);
    paintFocusHalo(painter);
}

AppMenuBody::AppMenuBody(const QList<MenuEntry> &entries, const MenuOptions &options,
                         std::function<void(QVariant)> pick, QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea)
    , m_maxSize(options.maxSize)
{
    auto *column = new QWidget;
    column->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const MenuEntry &entry : entries) {
        if (entry.dividerBefore && !m_rows.isEmpty()) {
            auto *divider = new MenuDivider;
            rows->addWidget(divider);
            m_dividers.append(divider);
        }
        const bool current = options.current && !m_currentRow && entry.value == *options.current;
        auto *row = new MenuEntryRow(entry, current, [pick, value = entry.value] { pick(value); });
        rows->addWidget(row);
        row->installEventFilter(this);
        m_rows.append(row);
        if (current)
            m_currentRow = row;
    }
    rows->addStretch(1);
    m_scroll->setWidget(column);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows lie on the menu panel: nothing of the scroll area paints a ground.
    m_scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    m_surface = new MenuSurface(m_scroll, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    // The glass keeps its shadows' room as its contents margins.
    m_surface->glass()->installEventFilter(this);
    setAccessibleName(QStringLiteral("menu"));
}

QMargins AppMenuBody::shadowMargins() const
{
    return m_surface->glass()->contentsMargins();
}

QSize AppMenuBody::wantedBoxSize(QSize limit) const
{
    int width = 0;
    int height = 0;
    for (const MenuEntryRow *row : m_rows) {
        width = std::max(width, row->sizeHint().width());
        height += row->sizeHint().height();
    }
    height += int(m_dividers.size()) * dividerHeight;
    width += 2 * surfaceInset;
    height += 2 * surfaceInset;
    if (m_maxSize)
        limit = limit.boundedTo(*m_maxSize);
    else
        width = std::clamp(width, menuMinimumWidth, menuMaximumWidth);
    width = std::max(width, std::min(menuMinimumWidth, limit.width()));
    return QSize(std::min(width, limit.width()), std::min(height, limit.height()));
}

void AppMenuBody::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (!m_currentRow)
        return;
    QPointer<AppMenuBody> self = this;
    runAfterNextPaint(this, [self] {
        if (self && self->isVisible())
            self->scrollCurrentToMiddle();
    });
}

void AppMenuBody::scrollCurrentToMiddle()
{
    const int middle = m_currentRow->y() + m_currentRow->height() / 2;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    bar->setValue(std::clamp(middle - m_scroll->viewport()->height() / 2, bar->minimum(), bar->maximum()));
}

bool AppMenuBody::eventFilter(QObject *watched, QEvent *event)
{
    if (m_surface && watched == m_surface->glass() && event->type() == QEvent::ContentsRectChange)
        emit shadowMarginsChanged();
    // The scroll area would take Up and Down for itself.
    if (event->type() == QEvent::KeyPress && qobject_cast<MenuEntryRow *>(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppMenuBody::keyPressEvent(QKeyEvent *event)
{
    // Up and Down walk the rows that take input.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        QList<MenuEntryRow *> live;
        for (MenuEntryRow *row : m_rows) {
            if (row->focusPolicy() != Qt::NoFocus)
                live.append(row);
        }
        if (live.isEmpty())
            return;
        const qsizetype at = live.indexOf(qobject_cast<MenuEntryRow *>(QApplication::focusWidget()));
        const qsizetype count = live.size();
        const bool down = event->key() == Qt::Key_Down;
        const qsizetype to = at < 0 ? (down ? 0 : count - 1) : (at + (down ? 1 : count - 1)) % count;
        live[to]->setFocus(Qt::TabFocusReason);
        m_scroll->ensureWidgetVisible(live[to], 0, 0);
        return;
    }
    QWidget::keyPressEvent(event);
}

MenuLayer::MenuLayer(QWidget *opener, const QList<MenuEntry> &entries, MenuAnchor anchor, const MenuOptions &options)
    : OverlayLayer(opener, Kind::modal)
    , m_anchor(anchor)
{
    setObjectName(QStringLiteral("menuLayer"));
    m_body = new AppMenuBody(
        entries, options, [this](const QVariant &value) { pick(value); }, this);
    // A switch of theme may bring shadows of another reach while the menu is open.
    connect(m_body, &AppMenuBody::shadowMarginsChanged, this, &MenuLayer::relayout);
    relayout();
}

MenuLayer::~MenuLayer()
{
    m_result.finish(std::nullopt);
}

MenuLayer *MenuLayer::openIn(QWidget *widget)
{
    AppOverlay *overlay = AppOverlay::of(widget);
    if (!overlay)
        return nullptr;
    const QList<OverlayLayer *> layers = overlay->layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (auto *menu = qobject_cast<MenuLayer *>(*it); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// The window's room for a menu: its insets, grown to the edges of the panel that holds the
// opener when that panel stands as a window of its own.
QMargins MenuLayer::menuInsets() const
{
    QMargins insets = overlay()->insets();
    const QWidget *window = overlay()->window();
    for (const QWidget *at = opener(); at && at != window; at = at->parentWidget()) {
        if (!at->property(boundsProperty).toBool())
            continue;
        const QRect panel(at->mapTo(window, QPoint(0, 0)), at->size());
        const QRect area = overlay()->area();
        insets.setLeft(std::max(insets.left(), panel.left() - area.left()));
        insets.setTop(std::max(insets.top(), panel.top() - area.top()));
        insets.setRight(std::max(insets.right(), area.right() - panel.right()));
        insets.setBottom(std::max(insets.bottom(), area.bottom() - panel.bottom()));
        break;
    }
    return insets;
}

void MenuLayer::relayout()
{
    const QSize view = overlay()->area().size();
    const QMargins insets = menuInsets();
    const QSize limit = menuSizeLimit(view, insets);
    m_menuRect = placeMenu({view, insets, m_anchor.rectIn(view), m_body->wantedBoxSize(limit), layoutDirection()});
    m_body->setGeometry(m_menuRect.marginsAdded(m_body->shadowMargins()));
}

void MenuLayer::pick(const QVariant &value)
{
    m_result.finish(value);
    close();
}

void MenuLayer::dismiss()
{
    m_result.finish(std::nullopt);
    close();
}

void MenuLayer::mousePressEvent(QMouseEvent *event)
{
    // Only clicks outside the menu reach the layer itself.
    if (!m_menuRect.contains(event->position().toPoint()))
        dismiss();
    event->accept();
}

void MenuLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        QCoreApplication::sendEvent(m_body, event);
        return;
    }
    OverlayLayer::keyPressEvent(event);
}

QCoro::Task<std::optional<QVariant>> showMenuAt(QWidget *context, QList<MenuEntry> entries, MenuAnchor anchor,
                                                MenuOptions options)
{
    // A menu with no entries shows nothing.
    if (!context || entries.isEmpty())
        co_return std::nullopt;
    auto *layer = new MenuLayer(context, entries, anchor, options);
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    co_return co_await result;
}

} // namespace quorvel
