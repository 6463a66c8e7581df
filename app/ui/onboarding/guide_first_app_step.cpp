/*
 * Builds the step that hands the user over from the guide to the rest of the app. FirstAppStep
 * remakes its body when the controller's settings or hasApps change, and the result of
 * connectedStores() decides which form it takes. The find and restore controls end the guide
 * through finishGuide() with a handoff value, while the data sources button only opens the
 * settings. The widgets its getters return belong to the current body, so they must be fetched
 * again after a rebuild.
 */
#include "app/ui/onboarding/guide_first_app_step.h"

#include "app/sources/routing/source_routing.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/onboarding/onboarding_widgets.h"
#include "app/ui/settings_page/settings_section_registry.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/settings_opener.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

// In unscaled units, shared by the step's fixed width and the find card's size hint so that the
// two agree: 550 pixels at scale 1.25.
constexpr double columnWidth = 440;

// Used for layout sizes, which must be whole pixels: 14 units at scale 1.25 are 17.5 and become
// 18. The painting code multiplies by the scale directly and keeps the fraction.
int px(double units, double scale)
{
    return static_cast<int>(std::lround(units * scale));
}

// The card that leads to Data sources: its title, the note on store modules, the button.
class ConnectStoreCard : public QWidget
{
public:
    explicit ConnectStoreCard(double scale, QWidget *parent) : QWidget(parent), m_scale(scale) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(paletteTarget(this), 1));
        painter.setBrush(paletteFaintFill(this));
        // A pen one pixel wide straddles its path, so the half-pixel inset keeps the whole border
        // inside the widget and on full pixels.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14 * m_scale, 14 * m_scale);
    }

private:
    double m_scale;
};

} // namespace

// Walks the enum and not the stored roles, so the order of the names on the page does not depend
// on how the roles are kept. An empty result means that no store is connected.
std::vector<EStore> connectedStores(const AppSettings &settings)
{
    std::vector<EStore> stores;
    for (EStore store : enumMembers<EStore>())
        if (isStoreConnected(settings.sourceRoles, store))
            stores.push_back(store);
    return stores;
}

// The tap goes to the base class and may be empty, as it is while no store is connected.
OnboardingActionCard::OnboardingActionCard(AppIcon icon, QString title, QString note, std::function<void()> tap,
                                           double scale, QWidget *parent)
    : PressableControl(std::move(tap), parent)
    , m_icon(icon)
    , m_title(std::move(title))
    , m_note(std::move(note))
    , m_scale(scale)
{
    // Reads the member, because the parameter of the same meaning has been moved from.
    setAccessibleName(m_title);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Makes layouts ask heightForWidth() for the height instead of relying on the size hint alone.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// paintEvent() takes its fill, border and hover layers from this one shape, so their corners
// match.
SurfaceShape OnboardingActionCard::boxShape() const
{
    return SurfaceShape::rounded(14 * m_scale);
}

QSize OnboardingActionCard::sizeHint() const
{
    return QSize(px(columnWidth, m_scale), heightForWidth(px(columnWidth, m_scale)));
}

int OnboardingActionCard::heightForWidth(int) const
{
    const double texts = 15 * 1.3 + 2 + 12.5 * 1.3;
    return px(14 + std::max(40.0, texts) + 14, m_scale) + 2 * haloMargin;
}

// Places the badge from the left and the chevron from the right, then gives the texts what remains
// between them. Sizes here must stay in step with those in heightForWidth().
void OnboardingActionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the first shape, so that it applies to the drawing that follows.
    if (isOnboardingDimmed(this))
        painter.setOpacity(onboardingDimmedOpacity());
    const QRectF box = boxRect();
    const QPainterPath shape = boxShape().path(box);
    painter.fillPath(shape, paletteFaintFill(this));
    painter.strokePath(shape, QPen(paletteBorder(this), 1));
    paintHoverLayers(painter, shape);
    const double badgeSide = 40 * m_scale;
    const QRectF badge(box.left() + 16 * m_scale, box.center().y() - badgeSide / 2, badgeSide, badgeSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteTarget(this));
    painter.drawEllipse(badge);
    const double iconSide = 20 * m_scale;
    paintIcon(painter, m_icon,
              QRectF(badge.center().x() - iconSide / 2, badge.center().y() - iconSide / 2, iconSide, iconSide),
              QColor(Qt::white));
    const double chevron = 22 * m_scale;
    const QRectF chevronBox(box.right() - 12 * m_scale - chevron, box.center().y() - chevron / 2, chevron, chevron);
    paintIcon(painter, AppIcon::chevronRight, chevronBox, paletteMuted(this));
    const double textLeft = badge.right() + 14 * m_scale;
    // In a box 440 wide at scale 1, measured from its left edge, the badge ends at 56, the text
    // starts at 70 and the chevron at 406, which leaves 406 - 8 - 70 = 328 for the text.
    const QRectF textBox(textLeft, box.top() + 14 * m_scale, chevronBox.left() - 8 * m_scale - textLeft,
                         box.height() - 28 * m_scale);
    const QFont titleFont = onboardingFont(15, 600, m_scale);
    const QFontMetricsF titleMetrics(titleFont);
    const QFont noteFont = onboardingFont(12.5, 400, m_scale);
    // Title and note are centred as one block by their real font heights, so the result does not
    // hang on the 1.3 line factor that heightForWidth() assumes.
    const double block = titleMetrics.height() + 2 * m_scale + QFontMetricsF(noteFont).height();
    const double top = textBox.center().y() - block / 2;
    painter.setFont(titleFont);
    painter.setPen(paletteText(this));
    painter.drawText(QRectF(textBox.left(), top, textBox.width(), titleMetrics.height()), Qt::AlignLeft,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, textBox.width()));
    painter.setFont(noteFont);
    painter.setPen(paletteTextSecondary(this));
    painter.drawText(QRectF(textBox.left(), top + titleMetrics.height() + 2 * m_scale, textBox.width(),
                            QFontMetricsF(noteFont).height()),
                     Qt::AlignLeft, m_note);
    // Painted last, so the halo lies over the card.
    paintFocusHalo(painter);
}

// The fixed width gives the wrapped texts a known line length and lets GuidePage centre the step
// between two stretches. Without a controller the step stays empty.
FirstAppStep::FirstAppStep(OnboardingController *controller, double scale, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_scale(scale)
{
    setObjectName(QStringLiteral("guide/firstAppStep"));
    setFixedWidth(px(columnWidth, scale));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    if (controller) {
        m_appsWatch = watchSharedValue(controller->hasApps, this, [this](bool) { rebuild(); });
        // A store connected on the settings page over the guide makes the find card live.
        m_settingsWatch = watchSharedValue(controller->settings, this, [this](const AppSettings &) { rebuild(); });
    }
    rebuild();
}

// Both callbacks hold a bare this and would otherwise be able to call rebuild() on a destroyed
// step.
FirstAppStep::~FirstAppStep()
{
    m_appsWatch.cancel();
    m_settingsWatch.cancel();
}

// Remakes everything below the fixed column layout. When the controller is gone it leaves the last
// body in place.
void FirstAppStep::rebuild()
{
    if (!m_controller)
        return;
    if (m_body) {
        // Deletion waits for a later turn, as the code running now may have been called from a
        // widget inside this body.
        m_body->hide();
        m_body->deleteLater();
    }
    // These widgets are made only in some forms of the step, so their pointers are cleared first;
    // otherwise a getter could return one from the discarded body. m_find needs no reset because
    // it is made anew on every pass.
    m_connect = nullptr;
    m_dataSources = nullptr;
    m_stores = nullptr;
    m_restore = nullptr;
    m_hasApps = nullptr;
    const auto &allTexts = texts::uiTextsOf(this);
    const auto &texts = allTexts.onboarding().guide().app();
    const std::vector<EStore> stores = connectedStores(m_controller->settings.value());
    // Two guards for two kinds of callback: find and restore need only the controller, while
    // opening the settings needs this widget.
    QPointer<OnboardingController> live(m_controller);
    QPointer<FirstAppStep> self(this);

    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new OnboardingText(texts.title(), 22, 700, OnboardingTone::strong, m_scale, m_body);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(px(8, m_scale));
    auto *lead = new OnboardingText(texts.lead(), 13.5, 400, OnboardingTone::muted, m_scale, m_body, 1.5);
    lead->setAlignment(Qt::AlignHCenter);
    column->addWidget(lead);
    column->addSpacing(px(26, m_scale));

    if (stores.empty()) {
        auto *card = new ConnectStoreCard(m_scale, m_body);
        card->setObjectName(QStringLiteral("guide/app/connectStore"));
        auto *inside = new QVBoxLayout(card);
        inside->setContentsMargins(px(16, m_scale), px(14, m_scale), px(16, m_scale), px(14, m_scale));
        inside->setSpacing(px(6, m_scale));
        inside->addWidget(
            new OnboardingText(allTexts.apps().noStoresTitle(), 15, 600, OnboardingTone::strong, m_scale, card));
        inside->addWidget(
            new OnboardingText(allTexts.apps().noStoresNote(), 12.5, 400, OnboardingTone::muted, m_scale, card));
        m_dataSources = new OnboardingButton(
            allTexts.settings().sections().sources(), OnboardingButton::Kind::filled, m_scale,
            [self] {
                if (self)
                    openSettingsAt(self, ESettingsSection::sources);
            },
            card);
        m_dataSources->setObjectName(QStringLiteral("guide/app/dataSources"));
        inside->addSpacing(px(4, m_scale));
        inside->addWidget(m_dataSources, 0, Qt::AlignLeft);
        // Kept as a plain QWidget, since the card's class is known only inside this file.
        m_connect = card;
        column->addWidget(card);
        column->addSpacing(px(16, m_scale));
    } else {
        // Names are joined with a comma and a space, so two stores read as "A, B" in a single
        // line.
        QStringList names;
        for (EStore store : stores)
            names << storeDisplayName(store);
        m_stores = new OnboardingText(texts.storesConnected({names.join(QStringLiteral(", "))}), 13, 500,
                                      OnboardingTone::accent, m_scale, m_body);
        m_stores->setObjectName(QStringLiteral("guide/app/stores"));
        m_stores->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_stores);
        column->addSpacing(px(12, m_scale));
    }

    // Without a store the dialog could only say that one is missing: the card waits, dimmed.
    std::function<void()> find;
    if (!stores.empty())
        find = [live] {
            if (live)
                live->finishGuide(EOnboardingHandoff::addApp);
        };
    m_find = new OnboardingActionCard(AppIcon::search, texts.find(), texts.findNote(), find, m_scale, m_body);
    m_find->setObjectName(QStringLiteral("guide/app/find"));
    // The empty tap and the dimmed look are separate: this flag only makes paintEvent() lower the
    // opacity, while the empty function leaves nothing to call.
    if (stores.empty())
        setOnboardingDimmed(m_find, true);
    column->addWidget(m_find);

    // Depends on whether a builder for the data section is registered. Without one there is
    // neither button nor note, and restoreButton() returns null.
    if (settingsSectionRegistry().hasBuilder(ESettingsSection::data)) {
        column->addSpacing(px(16, m_scale));
        m_restore = new OnboardingButton(
            texts.restore(), OnboardingButton::Kind::text, m_scale,
            [live] {
                if (live)
                    live->finishGuide(EOnboardingHandoff::restore);
            },
            m_body);
        m_restore->setObjectName(QStringLiteral("guide/app/restore"));
        m_restore->setIcon(AppIcon::refresh);
        column->addWidget(m_restore, 0, Qt::AlignHCenter);
        auto *note = new OnboardingText(texts.restoreNote(), 12, 400, OnboardingTone::faint, m_scale, m_body);
        note->setAlignment(Qt::AlignHCenter);
        column->addWidget(note);
    }
    // Tested apart from the stores, so this line can appear under either form of the step.
    if (m_controller->hasApps.value()) {
        column->addSpacing(px(18, m_scale));
        m_hasApps = new OnboardingText(texts.has(), 13, 400, OnboardingTone::accent, m_scale, m_body);
        m_hasApps->setObjectName(QStringLiteral("guide/app/has"));
        m_hasApps->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_hasApps);
    }
    m_column->addWidget(m_body);
    // Shown explicitly because a child added to a visible parent starts hidden.
    m_body->show();
}

} // namespace quorvel
