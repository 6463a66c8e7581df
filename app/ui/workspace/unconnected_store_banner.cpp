/*
 * Shows a tinted strip with an icon, a line of text and an optional button while the open app's
 * store is not connected. The app and the settings both signal their changes to one method, which
 * works out the store again and sets text and visibility from it. Both are kept by address and
 * read at each change, so they must outlive the strip.
 */
#include "app/ui/workspace/unconnected_store_banner.h"

#include "app/sources/routing/source_routing.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/line_label.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quorvel {

namespace {

// The space between icon, text and button; the constructor also adds it to the left margin.
constexpr int gap = 8;

QColor warningColour(const QWidget *widget)
{
    return paletteOf(widget).colour(PaletteRole::scoreMid);
}

} // namespace

std::optional<EStore> unconnectedStoreOf(const std::optional<TrackedApp> &app, const AppSettings &settings)
{
    if (!app || isStoreConnected(settings.sourceRoles, app->store))
        return std::nullopt;
    return app->store;
}

UnconnectedStoreBanner::UnconnectedStoreBanner(const ReactiveValue<std::optional<TrackedApp>> &app,
                                               const ReactiveValue<AppSettings> *settings,
                                               std::function<void()> openSources, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("unconnectedStoreBanner"));
    // The left margin comes to 16 + 15 + 8 = 39 pixels, so the text starts one gap after the
    // painted icon. The 16 and iconSide must stay the same as in paintEvent.
    auto *row = new QHBoxLayout(this);
    // The icon is painted in the room the left margin keeps for it.
    row->setContentsMargins(16 + iconSide + gap, 6, 16, 6);
    row->setSpacing(gap);
    // One line, cut with an ellipsis in a narrow window; its tooltip keeps the whole text.
    m_label = new LineLabel({}, 12.5, 400, &paletteText, this);
    m_label->setObjectName(QStringLiteral("unconnectedStoreText"));
    // Ignored lets the label shrink below the width of its text; otherwise a long line would set
    // the least width of the strip and of what holds it.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(m_label, 1);
    // Without a callback there is no button, and sourcesButton() gives null.
    if (openSources) {
        m_button = new PillButton(
            texts::currentTranslations().settings().sections().sources(), std::move(openSources),
            PillButtonOptions{.selected = false, .filled = false, .padding = {10, 3, 10, 3}, .hint = {}}, this);
        m_button->setObjectName(QStringLiteral("openSources"));
        row->addWidget(m_button, 0, Qt::AlignVCenter);
    }
    connect(&m_app, &SharedValueBase::changed, this, &UnconnectedStoreBanner::update);
    if (m_settings)
        connect(m_settings, &SharedValueBase::changed, this, &UnconnectedStoreBanner::update);
    // The signals tell only of later changes, so the first state is set here, once the label
    // exists.
    update();
}

QString UnconnectedStoreBanner::text() const
{
    return m_label->text();
}

// Hides QWidget::update() within this class: a plain update() call here works out the state and
// does not ask for a repaint.
void UnconnectedStoreBanner::update()
{
    m_store = m_settings ? unconnectedStoreOf(m_app.value(), m_settings->value()) : std::nullopt;
    if (m_store) {
        // The text is set only when there is a store to name. A hidden strip keeps its last text,
        // so store() and not text() tells whether something is amiss.
        m_label->setText(
            texts::currentTranslations().workspace().storeNotConnected({.store = storeDisplayName(*m_store)}));
        m_label->setToolTip(m_label->text());
    }
    setVisible(m_store.has_value());
}

void UnconnectedStoreBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground = warningColour(this);
    ground.setAlphaF(0.08);
    painter.fillRect(rect(), ground);
    // Centred in the height: at 31 pixels the top is 15.5 - 7.5 = 8.
    const QRectF icon(16, height() / 2.0 - iconSide / 2.0, iconSide, iconSide);
    paintIcon(painter, AppIcon::extensionOff, icon, warningColour(this));
}

} // namespace quorvel
