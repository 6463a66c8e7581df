#include "app/ui/shell/sidebar_panel.h"

#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/drag_label.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/app_tooltip.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/sidebar_footer.h"
#include "app/ui/shell/sidebar_menus.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QLabel *smallLabel(const QString &text, QWidget *parent, int pixels, QFont::Weight weight, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // names show as typed, never as markup
    label->setText(text);
    QFont font(appFontFamily);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

SidebarSearchField::SidebarSearchField(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("sidebarSearch"));
}

bool SidebarSearchField::event(QEvent *event)
{
    // Holding text, the field takes Escape before the frame's shortcut sees it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && !text().isEmpty()) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void SidebarSearchField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

SidebarAppRow::SidebarAppRow(const AppRow &row, bool inFolder, bool selected, bool busy, std::function<void()> open,
                             QWidget *parent)
    : QWidget(parent)
    , m_app(row.app)
    , m_inFolder(inFolder)
    , m_selected(selected)
    , m_busy(busy)
    , m_open(std::move(open))
{
    setFixedHeight(rowHeight);
    setObjectName(QStringLiteral("app ") + row.app.id);
    auto *icon = new app_images::TrackedAppIcon(row.app, 28, this);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->move((inFolder ? 14 : 0) + 6, 8);
}

void SidebarAppRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected || m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_selected ? paletteSelectedFill(this) : paletteHover(this));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 8, 8);
    }
    const int indent = m_inFolder ? 14 : 0;
    const QRectF icon(indent + 6, 8, 28, 28);
    const int textLeft = int(icon.right()) + 10;
    const int textWidth = width() - textLeft - (m_busy ? 22 : 6);
    QFont nameFont(appFontFamily);
    nameFont.setPixelSize(13);
    nameFont.setWeight(m_selected ? QFont::DemiBold : QFont::Medium);
    painter.setFont(nameFont);
    painter.setPen(paletteText(this));
    // One line each, cut with an ellipsis; drawn as plain text.
    painter.drawText(QRect(textLeft, 5, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_app.name, Qt::ElideRight, textWidth));
    QFont lineFont(appFontFamily);
    lineFont.setPixelSize(11);
    painter.setFont(lineFont);
    painter.setPen(paletteTextSecondary(this));
    painter.drawText(QRect(textLeft, 23, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_app.developer, Qt::ElideRight, textWidth));
    if (m_busy) {
        painter.setPen(QPen(paletteTarget(this), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(width() - 18, 16, 12, 12), 90 * 16, -270 * 16);
    }
}

void SidebarAppRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void SidebarAppRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

SidebarPanel::SidebarPanel(ShellController *shell, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_actions(std::move(actions))
    , m_search(new SidebarSearchField(this))
    , m_scroll(new QScrollArea(this))
    , m_list(new SidebarList(shell))
{
    setObjectName(QStringLiteral("sidebarPanel"));
    const texts::Translations &texts = texts::uiTextsOf(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(52);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->setSpacing(10);
    auto *toggle = new SquareIconButton(AppIcon::sidebar, texts.shell().foldSidebar(), m_actions.toggle, 32);
    toggle->setObjectName(QStringLiteral("sidebarToggle"));
    headerRow->addWidget(toggle);
    headerRow->addWidget(smallLabel(QStringLiteral("Quorvel"), header, 15, QFont::DemiBold, paletteText(this)), 1);
    layout->addWidget(header);

    auto *searchRow = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(12, 10, 8, 6);
    m_search->setPlaceholderText(texts.shell().searchApps());
    m_search->setText(m_shell->searchText.value());
    searchLayout->addWidget(m_search, 1);
    searchLayout->setSpacing(6);
    auto *add = new SidebarAddButton(m_shell, m_actions.addApp, searchRow);
    add->setFixedHeight(m_search->sizeHint().height()); // the row keeps the field's height
    searchLayout->addWidget(add);
    layout->addWidget(searchRow);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_shell->searchText.set(text); });

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_list);
    layout->addWidget(m_scroll, 1);

    layout->addWidget(new SidebarFooter(
        shell,
        [this] {
            if (m_actions.closeDrawer)
                m_actions.closeDrawer();
            if (m_actions.openSettings)
                m_actions.openSettings();
        },
        this));

    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{
             &m_shell->apps, &m_shell->folders, &m_shell->folderDragging, &m_shell->draggedApp, &m_shell->openAppId,
             &m_shell->tasks, &m_shell->searchText, &m_shell->hiddenStores, &m_shell->loading})
        connect(value, &SharedValueBase::changed, this, &SidebarPanel::rebuild);
    rebuild();
}

QWidget *SidebarPanel::rowOf(const QString &key) const
{
    return m_list->rowWidget(key);
}

void SidebarPanel::rebuild()
{
    if (m_search->text() != m_shell->searchText.value())
        m_search->setText(m_shell->searchText.value());
    const texts::Translations &texts = texts::uiTextsOf(this);
    m_keys.clear();
    m_note.clear();
    const SidebarState state = m_shell->sidebarState();
    const std::optional<QString> open = m_shell->openAppId.value();
    std::vector<SidebarRow> rows;
    QList<QWidget *> pieces;
    if (m_shell->loading.value()) {
        // The first load: nothing yet, not "No apps yet".
    } else if (state.apps.empty() && state.folders.empty()) {
        m_note = texts.shell().noApps();
    } else {
        rows = sidebarSearchRows(state);
        if (rows.empty())
            m_note = texts.common().nothingMatches();
        for (const SidebarRow &row : rows) {
            const QString key = treeNodeKey(row);
            m_keys << key;
            QWidget *piece = nullptr;
            if (const auto *app = std::get_if<AppRow>(&row)) {
                const QString id = app->app.id;
                auto *appRow = new SidebarAppRow(*app, app->group.folderId.has_value(), open && *open == id,
                                                 m_shell->appHasRunningTask(id), [this, id] {
                                                     if (m_actions.closeDrawer)
                                                         m_actions.closeDrawer();
                                                     m_shell->openTrackedApp(id);
                                                 });
                appRow->setToolTip(appTileTooltip(texts, app->app));
                piece = appRow;
            } else if (const auto *folder = std::get_if<FolderRow>(&row)) {
                piece = smallLabel(folder->folder.name, nullptr, 12, QFont::DemiBold, paletteTextSecondary(this));
            } else {
                const EAppKind kind = std::get<GroupRow>(row).kind;
                const QString name = kind == EAppKind::mine ? texts.shell().myApps()
                    : kind == EAppKind::competitor          ? texts.shell().competitors()
                                                            : texts.shell().ideas();
                piece = smallLabel(name, nullptr, 12, QFont::DemiBold, paletteMuted(this));
            }
            if (!std::holds_alternative<AppRow>(row)) {
                piece->setFixedHeight(30);
                piece->setContentsMargins(6, 8, 6, 2);
            }
            pieces << piece;
        }
    }
    if (!m_note.isEmpty()) {
        auto *note = smallLabel(m_note, nullptr, 13, QFont::Normal, paletteMuted(this));
        note->setContentsMargins(8, 6, 8, 0);
        note->setObjectName(QStringLiteral("note"));
        pieces << note;
    }
    m_list->setRows(rows, pieces);
}

SidebarList::SidebarList(ShellController *shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_scrollWait(new ClockWait(this))
{
    connect(m_scrollWait, &ClockWait::elapsed, this, [this] {
        if (m_dragged && scrollStepTowardsPointer())
            m_scrollWait->start(std::chrono::milliseconds(scrollStepTime));
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
}

SidebarList::~SidebarList()
{
    delete m_feedback.data();
}

void SidebarList::setRows(const std::vector<SidebarRow> &rows, const QList<QWidget *> &pieces)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // The old rows go later: the press that changed the list may be running in one.
    for (const QPointer<QWidget> &piece : std::as_const(m_pieces)) {
        if (piece) {
            column->removeWidget(piece);
            piece->hide();
            piece->deleteLater();
        }
    }
    if (QWidget *note = findChild<QWidget *>(QStringLiteral("note"), Qt::FindDirectChildrenOnly)) {
        column->removeWidget(note);
        note->hide();
        note->deleteLater();
    }
    m_pieces.clear();
    m_rows.clear();
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QWidget *piece = pieces[i];
        piece->setParent(this);
        if (i < qsizetype(rows.size())) {
            const QString key = treeNodeKey(rows[size_t(i)]);
            piece->setObjectName(key);
            m_rows.emplace_back(key, rows[size_t(i)]);
            m_pieces.insert(key, piece);
        }
        column->insertWidget(int(i), piece);
        piece->show();
    }
    dimDraggedRow();
    if (m_mark && !m_pieces.contains(m_mark->key))
        m_mark.reset();
    update();
}

QWidget *SidebarList::rowWidget(const QString &key) const
{
    return m_pieces.value(key);
}

std::optional<SidebarRow> SidebarList::rowOf(const QString &key) const
{
    for (const auto &[rowKey, row] : m_rows)
        if (rowKey == key)
            return row;
    return std::nullopt;
}

QString SidebarList::keyAt(const QPoint &point) const
{
    for (QWidget *at = childAt(point); at && at != this; at = at->parentWidget()) {
        if (at->parentWidget() == this && m_pieces.contains(at->objectName()))
            return at->objectName();
    }
    return {};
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
    if (m_label)
        m_label->followPointer(m_feedback->mapFromGlobal(event->globalPosition().toPoint()));
    if (QScrollArea *area = scrollArea()) {
        m_pointerInView = mapTo(area->viewport(), point);
        if (!m_scrollWait->isActive() && scrollStepTowardsPointer())
            m_scrollWait->start(std::chrono::milliseconds(scrollStepTime));
    }
    updateMark(point);
}

QScrollArea *SidebarList::scrollArea() const
{
    for (QWidget *at = parentWidget(); at; at = at->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(at))
            return area;
    return nullptr;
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
    m_feedback->setGeometry(m_feedback->overlay()->area());
    auto *leading = new IconTile(icon, std::holds_alternative<TrackedApp>(*m_dragged) ? 20 : 18);
    m_label = new DragLabel(leading, name, m_feedback);
    m_label->show();
    m_feedback->show();
    if (const auto *app = std::get_if<TrackedApp>(&*m_dragged))
        m_shell->setDraggedApp(*app);
    else
        m_shell->setFolderDragging(true);
    dimDraggedRow();
}

void SidebarList::dimDraggedRow()
{
    if (!m_dragged)
        return;
    const QString key = std::holds_alternative<TrackedApp>(*m_dragged)
        ? QStringLiteral("app ") + std::get<TrackedApp>(*m_dragged).id
        : QStringLiteral("folder ") + std::get<FolderRecord>(*m_dragged).id;
    if (QWidget *row = rowWidget(key)) {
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
        QWidget *piece = rowWidget(key);
        const bool lowerHalf = point.y() - piece->y() > piece->height() / 2.0;
        if (row && canDropOn(m_shell->sidebarState(), *m_dragged, *row, lowerHalf)) {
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
    if (!same) {
        m_mark = mark;
        update();
    }
}

void SidebarList::endDrag(bool drop)
{
    const std::optional<Mark> mark = m_mark;
    const std::optional<SidebarItem> dragged = m_dragged;
    m_dragged.reset();
    m_mark.reset();
    m_pointerInView.reset();
    m_scrollWait->stop();
    delete m_feedback.data();
    if (dragged && std::holds_alternative<TrackedApp>(*dragged))
        m_shell->setDraggedApp(std::nullopt);
    else
        m_shell->setFolderDragging(false);
    for (const QPointer<QWidget> &piece : std::as_const(m_pieces))
        if (piece)
            piece->setGraphicsEffect(nullptr);
    update();
    if (drop && mark && dragged) {
        if (const std::optional<SidebarRow> row = rowOf(mark->key))
            m_shell->dropChangesOnRow(*dragged, *row, mark->lowerHalf);
    }
}

void SidebarList::paintEvent(QPaintEvent *)
{
    if (!m_mark)
        return;
    QWidget *piece = rowWidget(m_mark->key);
    if (!piece)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = piece->geometry();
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
