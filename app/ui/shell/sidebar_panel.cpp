#include "app/ui/shell/sidebar_panel.h"

#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/app_tooltip.h"
#include "app/ui/shell/shell_controller.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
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
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteFill(this));
    painter.drawRoundedRect(icon, 6, 6);
    QFont initialFont(appFontFamily);
    initialFont.setPixelSize(13);
    initialFont.setWeight(QFont::DemiBold);
    painter.setFont(initialFont);
    painter.setPen(paletteTextSecondary(this));
    painter.drawText(icon, Qt::AlignCenter, m_app.name.trimmed().left(1).toUpper());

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

void SidebarAppRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open)
        m_open();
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
    layout->addWidget(searchRow);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_shell->searchText.set(text); });

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    auto *footer = new QWidget(this);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 8, 12, 12);
    auto *settings = new SquareIconButton(
        AppIcon::settings, texts.shell().settings(),
        [this] {
            if (m_actions.closeDrawer)
                m_actions.closeDrawer();
            if (m_actions.openSettings)
                m_actions.openSettings();
        },
        32);
    settings->setObjectName(QStringLiteral("settingsRow"));
    footerRow->addWidget(settings);
    footerRow->addWidget(smallLabel(texts.shell().settings(), footer, 13, QFont::Medium, paletteText(this)), 1);
    layout->addWidget(footer);

    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{
             &m_shell->apps, &m_shell->folders, &m_shell->folderDragging, &m_shell->draggedApp, &m_shell->openAppId,
             &m_shell->tasks, &m_shell->searchText, &m_shell->hiddenStores, &m_shell->loading})
        connect(value, &SharedValueBase::changed, this, &SidebarPanel::rebuild);
    rebuild();
}

QWidget *SidebarPanel::rowOf(const QString &key) const
{
    return m_column ? m_column->findChild<QWidget *>(key) : nullptr;
}

void SidebarPanel::rebuild()
{
    if (m_search->text() != m_shell->searchText.value())
        m_search->setText(m_shell->searchText.value());
    const texts::Translations &texts = texts::uiTextsOf(this);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(0);
    m_keys.clear();
    m_note.clear();
    const SidebarState state = m_shell->sidebarState();
    const std::optional<QString> open = m_shell->openAppId.value();
    if (m_shell->loading.value()) {
        // The first load: nothing yet, not "No apps yet".
    } else if (state.apps.empty() && state.folders.empty()) {
        m_note = texts.shell().noApps();
    } else {
        const std::vector<SidebarRow> rows = sidebarSearchRows(state);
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
                piece = smallLabel(folder->folder.name, column, 12, QFont::DemiBold, paletteTextSecondary(this));
            } else {
                const EAppKind kind = std::get<GroupRow>(row).kind;
                const QString name = kind == EAppKind::mine ? texts.shell().myApps()
                    : kind == EAppKind::competitor          ? texts.shell().competitors()
                                                            : texts.shell().ideas();
                piece = smallLabel(name, column, 12, QFont::DemiBold, paletteMuted(this));
            }
            if (!std::holds_alternative<AppRow>(row)) {
                piece->setFixedHeight(30);
                piece->setContentsMargins(6, 8, 6, 2);
                static_cast<QLabel *>(piece)->setMaximumWidth(1 << 20);
            }
            piece->setObjectName(key);
            layout->addWidget(piece);
        }
    }
    if (!m_note.isEmpty()) {
        auto *note = smallLabel(m_note, column, 13, QFont::Normal, paletteMuted(this));
        note->setContentsMargins(8, 6, 8, 0);
        layout->addWidget(note);
    }
    layout->addStretch(1);
    if (m_column) {
        m_scroll->takeWidget();
        m_column->deleteLater(); // the press that changed the list may be inside it
    }
    m_column = column;
    m_scroll->setWidget(column);
}

} // namespace quorvel
