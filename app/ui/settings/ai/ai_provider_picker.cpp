/*
 * Builds the tiles from which a new connection is started. The picker reads the settings and the
 * locally found services once, works out a badge for each provider with providerBadge, and hands
 * each tile a callback that starts a draft connection. A tile lays out its label beside the space
 * its badge needs, paints the frame and badge itself, and runs the callback on a left click. Tiles
 * do not follow later changes of the settings; they show what was true when the picker was built.
 */
#include "app/ui/settings/ai/ai_provider_picker.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_services.h"
#include "app/ai/settings/ai_labels.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/settings_page/ellipsis_text.h"
#include "app/ui/core/wrapped_label.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The order of tiles inside each group. The groups are filtered out of this one array by aiKindOf,
// so a service not listed here gets no tile.
constexpr EAiService providerOrder[] = {EAiService::openAi,     EAiService::anthropic,    EAiService::gemini,
                                        EAiService::openRouter, EAiService::groq,         EAiService::deepSeek,
                                        EAiService::xAi,        EAiService::otherService, EAiService::codex,
                                        EAiService::claudeCode, EAiService::openCode,     EAiService::cursor,
                                        EAiService::ollama,     EAiService::lmStudio,     EAiService::otherLocal};

constexpr int tileGap = 6;

} // namespace

std::optional<ProviderBadge> providerBadge(const AppSettings &settings, const std::set<EAiService> &found,
                                           EAiService service)
{
    // A saved connection wins over a local find: an agent that is both saved and found shows
    // "connected", not "installed".
    for (const AiConnection &connection : settings.aiConnections)
        if (connection.service == service)
            return ProviderBadge{aiText("settings.connections.connected"), false};
    if (!found.contains(service))
        return std::nullopt;
    switch (aiKindOf(service)) {
    case EAiKind::agent:
        return ProviderBadge{aiText("settings.connections.installed"), true};
    case EAiKind::local:
        return ProviderBadge{aiText("settings.connections.running"), true};
    // A service of this kind gets no badge for being found, only for a saved connection.
    case EAiKind::service:
        break;
    }
    return std::nullopt;
}

AiProviderTile::AiProviderTile(EAiService service, std::optional<ProviderBadge> badge, std::function<void()> onPick,
                               QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_badge(std::move(badge))
    , m_onPick(std::move(onPick))
{
    setObjectName(QStringLiteral("providerTile/") + enumName(service));
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_label = new EllipsisText(13, 500, PaletteRole::text, 1, 2, this);
    m_label->setObjectName(QStringLiteral("providerLabel"));
    m_hint = new HoverHint(this);
    // The hint has text only while the label is cut. The connection is made before the label's
    // text is set, so that a cut arising from that first text is not missed.
    connect(m_label, &EllipsisText::cutChanged, this,
            [this](bool cut) { m_hint->setText(cut ? m_label->text() : QString()); });
    m_label->setText(aiProviderLabel(service));
}

int AiProviderTile::badgeWidth() const
{
    if (!m_badge)
        return 0;
    // Size and weight must match the font paintEvent sets, or the space kept free and the drawn
    // text would differ.
    QFont badgeFont = font();
    badgeFont.setPixelSize(12);
    badgeFont.setWeight(m_badge->highlighted ? QFont::Medium : QFont::Normal);
    return QFontMetrics(badgeFont).horizontalAdvance(m_badge->text);
}

QRect AiProviderTile::labelArea() const
{
    // In a tile 300 wide the area runs from 12 to 287. A badge 60 wide moves its right edge to 287
    // - 60 - 8 = 219, while the badge is drawn from 227, so the two stay apart.
    QRect area = rect().adjusted(12, 0, -12, 0);
    if (m_badge)
        area.setRight(area.right() - badgeWidth() - 8);
    return area;
}

void AiProviderTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The label's lines stand in the middle of the tile.
    const QRect area = labelArea();
    // A tile narrower than its margins and badge would give a negative width, hence the floor at
    // 0.
    m_label->setGeometry(area.left(), 0, std::max(0, area.width()), height());
}

void AiProviderTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette &palette = paletteOf(this);
    // Half a pixel inwards puts the one-pixel border on pixel centres, so antialiasing does not
    // smear it over two pixels or cut it at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(palette.colour(PaletteRole::border), 1));
    painter.setBrush(m_hovered ? palette.colour(PaletteRole::hover) : Qt::transparent);
    painter.drawRoundedRect(box, 10, 10);

    if (m_badge) {
        QFont badgeFont = font();
        badgeFont.setPixelSize(12);
        badgeFont.setWeight(m_badge->highlighted ? QFont::Medium : QFont::Normal);
        painter.setFont(badgeFont);
        const int width = badgeWidth();
        const int right = rect().right() - 12;
        painter.setPen(palette.colour(m_badge->highlighted ? PaletteRole::scoreHigh : PaletteRole::textSecondary));
        painter.drawText(QRect(right - width, 0, width + 1, height()), Qt::AlignVCenter, m_badge->text);
    }
}

void AiProviderTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The button must be released inside the tile, so dragging out before letting go cancels the
    // pick. An empty callback is skipped, as calling an empty std::function throws.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onPick)
        m_onPick();
}

void AiProviderTile::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void AiProviderTile::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

AiProviderPicker::AiProviderPicker(AiSettingsState &state, const AppSettings &settings, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aiProviderPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The tiles' callbacks may run after the state has gone, so they capture this guarded pointer
    // and not the reference.
    QPointer<AiSettingsState> alive(&state);
    const std::set<EAiService> found = state.foundLocal.value();
    const std::pair<EAiKind, const char *> groups[] = {{EAiKind::service, "settings.connections.services"},
                                                       {EAiKind::agent, "settings.connections.agents"},
                                                       {EAiKind::local, "settings.connections.local"}};
    bool first = true;
    for (const auto &[kind, titleKey] : groups) {
        if (!first)
            column->addSpacing(10);
        first = false;
        auto *title = new WrappedLabel(11, 600, PaletteRole::textSecondary, 1, this);
        title->setRichText(aiText(titleKey).toHtmlEscaped());
        column->addWidget(title);
        column->addSpacing(6);
        auto *grid = new QGridLayout;
        grid->setSpacing(tileGap);
        int index = 0;
        // The index counts only tiles of this kind, so each group fills its own grid from the top
        // left: the third tile has index 2 and lands in row 1, column 0.
        for (const EAiService service : providerOrder) {
            if (aiKindOf(service) != kind)
                continue;
            auto *tile = new AiProviderTile(service, providerBadge(settings, found, service), [alive, service] {
                if (alive)
                    startDraftConnection(*alive, service);
            });
            m_tiles.append(tile);
            grid->addWidget(tile, index / 2, index % 2);
            ++index;
        }
        // Equal stretch keeps the two columns the same width, whatever the labels need.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        // The tiles are created without a parent; adding the grid to the widget's layout is what
        // makes them its children.
        column->addLayout(grid);
    }
}

} // namespace quorvel
