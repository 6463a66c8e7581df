/*
 * Builds the guide's AI page from shared values and turns the user's picks into calls on the
 * onboarding step behind OnboardingAiLink. Changes in the step's state, the search, the settings
 * or the guide's progress lead to rebuild(), which makes new tiles and a new foot but keeps the
 * service card while its service stays selected. A tile press goes through chooseAiProvider(), a
 * typed key through the card's saveKey(), and their results come back as state that the next
 * rebuild shows. Going on without AI asks first, saves the manual mode, and only then advances the
 * guide.
 */
#include "app/ui/onboarding/guide_ai_step.h"

#include "app/ai/clients/ai_services.h"
#include "app/ai/settings/ai_labels.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/onboarding/onboarding_ai_link.h"
#include "app/ui/onboarding/onboarding_widgets.h"
#include "app/ui/onboarding/tile_flow_layout.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/settings_opener.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

int px(double units, double scale)
{
    return static_cast<int>(std::lround(units * scale));
}

// The service the smart role uses, while AI is on and its connection still exists.
std::optional<EAiService> smartService(const AppSettings &settings)
{
    // Manual mode wins even when a smart role is still stored, so no tile is then marked as
    // connected.
    if (settings.aiMode == EAiMode::manual || !settings.aiSmart)
        return std::nullopt;
    for (const AiConnection &connection : settings.aiConnections)
        if (connection.id == settings.aiSmart->connectionId)
            return connection.service;
    return std::nullopt;
}

void addSectionLabel(QVBoxLayout *column, const QString &text, double scale, QWidget *parent)
{
    column->addSpacing(px(20, scale));
    column->addWidget(new OnboardingText(text, 12.5, 600, OnboardingTone::muted, scale, parent));
    column->addSpacing(px(8, scale));
}

// Hides the widget at once, so old and new content are not seen together, and leaves the deletion
// to the event loop. A rebuild can start from a press on a child of this very widget, and deleting
// it directly would destroy the object whose handler is still running. Null is accepted, as on the
// first build.
void clearLater(QWidget *widget)
{
    if (widget) {
        widget->hide();
        widget->deleteLater();
    }
}

} // namespace

// Label, note and selection are fixed for the tile's life; the step makes new tiles when one of
// them changes.
AiChoiceTile::AiChoiceTile(QString label, QString subLabel, bool selected, std::function<void()> tap, double scale,
                           QWidget *parent)
    : PressableControl(std::move(tap), parent)
    , m_label(std::move(label))
    , m_subLabel(std::move(subLabel))
    , m_selected(selected)
    , m_scale(scale)
{
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

SurfaceShape AiChoiceTile::boxShape() const
{
    return SurfaceShape::rounded(10 * m_scale);
}

QSize AiChoiceTile::sizeHint() const
{
    // Padding, a 13 unit label line at 1.3, and for a note a gap of 2 and an 11.5 unit line. At
    // scale 1 that is 53.85, so 54 pixels with a note, and 36.9, so 37, without one. The halo
    // margin is added after scaling, on both sides.
    const double height = 10 + 13 * 1.3 + (m_subLabel.isEmpty() ? 0 : 2 + 11.5 * 1.3) + 10;
    return QSize(px(172, m_scale) + 2 * haloMargin, px(height, m_scale) + 2 * haloMargin);
}

void AiChoiceTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of half a pixel puts the 1 pixel outline wholly inside the box instead of half
    // outside its edge.
    const QRectF box = boxRect().adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = boxShape().path(box);
    painter.fillPath(shape, m_selected ? paletteSelectedFill(this) : paletteFaintFill(this));
    painter.strokePath(shape, QPen(m_selected ? paletteTarget(this) : paletteBorder(this), 1));
    paintHoverLayers(painter, shape);
    const QRectF inner = box.adjusted(12 * m_scale, 10 * m_scale, -12 * m_scale, -10 * m_scale);
    const QFont labelFont = onboardingFont(13, 600, m_scale);
    painter.setFont(labelFont);
    painter.setPen(paletteText(this));
    const QFontMetricsF metrics(labelFont);
    // A long name is cut with an ellipsis to the inner width. The note below starts from the
    // measured height of this line, not from the 1.3 factor used in sizeHint().
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(m_label, Qt::ElideRight, inner.width()));
    if (!m_subLabel.isEmpty()) {
        painter.setFont(onboardingFont(11.5, 400, m_scale));
        painter.setPen(paletteTarget(this));
        painter.drawText(
            QRectF(inner.left(), inner.top() + metrics.height() + 2 * m_scale, inner.width(), inner.height()),
            Qt::AlignLeft | Qt::AlignTop, m_subLabel);
    }
    paintFocusHalo(painter);
}

// Builds the lasting part of the card: the name, and for a service with a key the key row and the
// link to its key page. What depends on the state goes into m_details, which showState() refills,
// so a refresh leaves the key field and its text alone.
AiServiceCard::AiServiceCard(OnboardingController *controller, EAiService service, double scale, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_service(service)
    , m_scale(scale)
{
    setObjectName(QStringLiteral("guide/ai/serviceCard"));
    const auto &texts = texts::uiTextsOf(parent ? parent : this).onboarding().guide().ai();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(16, scale), px(16, scale), px(16, scale), px(16, scale));
    column->setSpacing(px(10, scale));
    column->addWidget(new OnboardingText(aiProviderLabel(service), 14, 700, OnboardingTone::strong, scale, this));
    m_details = new QWidget(this);
    // On this path m_key and m_save stay null for the card's life, so code that uses them has to
    // test them first. The details are added here too because the return skips the end of the
    // constructor.
    if (aiKindOf(service) != EAiKind::service) {
        // A local server takes no key: the card holds its models and the check.
        m_key = nullptr;
        m_save = nullptr;
        column->addWidget(m_details);
        return;
    }
    auto *keyRow = new QHBoxLayout;
    keyRow->setSpacing(px(8, scale));
    m_key = new QLineEdit(this);
    m_key->setObjectName(QStringLiteral("guide/ai/key"));
    m_key->setPlaceholderText(texts.key());
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setFont(onboardingFont(13, 400, scale));
    m_key->setMinimumHeight(px(34, scale));
    QAction *eye = m_key->addAction(QIcon(iconResource(AppIcon::eye)), QLineEdit::TrailingPosition);
    connect(eye, &QAction::triggered, m_key, [field = m_key] {
        field->setEchoMode(field->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(m_key, &QLineEdit::returnPressed, this, &AiServiceCard::saveKey);
    keyRow->addWidget(m_key, 1);
    m_save = new OnboardingButton(
        texts.saveKey(), OnboardingButton::Kind::filled, scale, [this] { saveKey(); }, this);
    m_save->setObjectName(QStringLiteral("guide/ai/saveKey"));
    keyRow->addWidget(m_save);
    column->addLayout(keyRow);
    // A service without a known key page gets no button rather than one that opens an empty
    // address.
    if (const QString page = aiKeyPageAddress(service); !page.isEmpty()) {
        auto *keyPage = new OnboardingButton(
            texts.keyPage(), OnboardingButton::Kind::text, scale, [page] { urlOpener()(QUrl(page)); }, this);
        keyPage->setObjectName(QStringLiteral("guide/ai/keyPage"));
        column->addWidget(keyPage, 0, Qt::AlignLeft);
    }
    column->addWidget(m_details);
}

// Reached from both the Return key and the save button. The link is looked up at each press, as
// the controller may be gone by then, and the text is passed on exactly as typed.
void AiServiceCard::saveKey()
{
    OnboardingAiLink *link = m_controller ? onboardingAiLinkOf(*m_controller) : nullptr;
    if (!link || !m_key)
        return;
    link->step().connectWithTypedKey(m_key->text());
}

// Brings the card in line with the state and can be called any number of times. The key controls
// are only switched on or off, while everything in m_details is thrown away and made again.
// Running work locks the key, the button and the model list together, so no second request starts
// from the card meanwhile.
void AiServiceCard::showState(const OnboardingAiState &state, const AppSettings &settings)
{
    const bool busy = state.work.has_value();
    if (m_key)
        m_key->setEnabled(!busy);
    if (m_save)
        m_save->setEnabled(!busy);
    // A widget holds one layout at a time, so the old one has to go before a new one can be
    // installed. Deleting a layout does not delete the widgets it arranged, which is why they are
    // cleared separately below. Only direct children are needed, as each takes its own children
    // along.
    delete m_details->layout();
    for (QWidget *old : m_details->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        clearLater(old);
    const auto &texts = texts::uiTextsOf(this).onboarding().guide().ai();
    auto *column = new QVBoxLayout(m_details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8, m_scale));
    // No list and an empty list differ: without a list nothing is shown, while an empty one means
    // that no model was found and gives a warning.
    if (state.models) {
        if (state.models->empty()) {
            column->addWidget(
                new OnboardingText(texts.noModels(), 13, 400, OnboardingTone::warning, m_scale, m_details));
        } else {
            auto *models = new QComboBox(m_details);
            models->setObjectName(QStringLiteral("models/") + enumName(m_service));
            models->setPlaceholderText(texts.chooseModel());
            models->setFixedWidth(px(320, m_scale));
            models->setFont(onboardingFont(13, 400, m_scale));
            const QString smartModel = settings.aiSmart ? settings.aiSmart->model : QString();
            int shown = -1;
            for (const AiModelEntry &model : *state.models) {
                // The count before adding is the index the model is about to get: for a match in
                // third place it is 2. Without a match the index stays -1 and the box shows its
                // placeholder instead of a model nobody chose.
                if (model.id == smartModel)
                    shown = models->count();
                models->addItem(model.id);
            }
            models->setCurrentIndex(shown);
            models->setEnabled(!busy);
            QPointer<OnboardingController> live(m_controller);
            // The activated signal comes only from the user's own choice. Filling the box and
            // setting its index above therefore choose no model, which currentIndexChanged would
            // not guarantee.
            connect(models, &QComboBox::activated, models, [live, models](int index) {
                if (OnboardingAiLink *link = live ? onboardingAiLinkOf(*live) : nullptr)
                    link->step().chooseOnboardingModel(models->itemText(index));
            });
            column->addWidget(new OnboardingText(texts.model(), 12.5, 600, OnboardingTone::muted, m_scale, m_details));
            column->addWidget(models);
        }
    }
    // Running work comes before the last result, so an old success or failure is not shown beside
    // a check still in progress.
    if (busy) {
        auto *row = new QHBoxLayout;
        row->setSpacing(px(8, m_scale));
        row->addWidget(new BusySpinner(px(14, m_scale), m_details));
        QString phase;
        switch (*state.work) {
        case EGuideAiWork::connecting:
            phase = texts.connecting();
            break;
        case EGuideAiWork::loadingModels:
            phase = texts.loadingModels();
            break;
        case EGuideAiWork::checking:
            phase = texts.checking();
            break;
        }
        auto *line = new OnboardingText(phase, 13, 400, OnboardingTone::muted, m_scale, m_details);
        line->setObjectName(QStringLiteral("guide/ai/phase"));
        row->addWidget(line, 1);
        column->addLayout(row);
    } else if (state.lastCheck) {
        auto *line = new OnboardingText(state.lastCheck->message, 13, 500,
                                        state.lastCheck->failed ? OnboardingTone::failure : OnboardingTone::success,
                                        m_scale, m_details);
        line->setObjectName(QStringLiteral("guide/ai/result"));
        column->addWidget(line);
        if (state.lastCheck->failed) {
            // The guarded pointer lets a late press do nothing once the controller is gone.
            QPointer<OnboardingController> live(m_controller);
            auto *again = new OnboardingButton(
                texts.checkAgain(), OnboardingButton::Kind::text, m_scale,
                [live] {
                    if (OnboardingAiLink *link = live ? onboardingAiLinkOf(*live) : nullptr)
                        link->step().recheckOnboardingAi();
                },
                m_details);
            again->setObjectName(QStringLiteral("guide/ai/checkAgain"));
            column->addWidget(again, 0, Qt::AlignLeft);
        }
    }
}

void AiServiceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(paletteBorder(this), 1));
    painter.setBrush(paletteFaintFill(this));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12 * m_scale, 12 * m_scale);
}

// Without a controller or a link there is nothing to watch for the state, and rebuild() returns at
// once, leaving the step empty. The column lives as long as the step; its body, card and foot are
// exchanged inside it.
AiChoiceStep::AiChoiceStep(OnboardingController *controller, double scale, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_scale(scale)
{
    setObjectName(QStringLiteral("guide/aiStep"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (OnboardingAiLink *ai = link()) {
        m_stateWatch = watchSharedValue(ai->step().state, this, [this](const OnboardingAiState &) { rebuild(); });
        m_searchWatch = watchSharedValue(ai->searching, this, [this](bool) { rebuild(); });
    }
    if (controller) {
        m_settingsWatch = watchSharedValue(controller->settings, this, [this](const AppSettings &) { rebuild(); });
        // A check made in the settings changes no state of the step but its readiness.
        m_progressWatch = watchSharedValue(controller->progress, this, [this](const GuideProgress &) { rebuild(); });
    }
    rebuild();
}

// The callbacks hold a plain pointer to this step, so the watches end before its members go.
AiChoiceStep::~AiChoiceStep()
{
    m_stateWatch.cancel();
    m_searchWatch.cancel();
    m_settingsWatch.cancel();
    m_progressWatch.cancel();
}

OnboardingAiLink *AiChoiceStep::link() const
{
    return m_controller ? onboardingAiLinkOf(*m_controller) : nullptr;
}

// Rebuilds the page from the current values, with no record of what changed. State and settings
// are copied first, so one pass works from one picture throughout. The order is body, card, foot,
// and the card alone may survive from the pass before.
void AiChoiceStep::rebuild()
{
    OnboardingAiLink *ai = link();
    if (!m_controller || !ai)
        return;
    const OnboardingAiState state = ai->step().state.value();
    const AppSettings settings = m_controller->settings.value();
    const auto &texts = texts::uiTextsOf(this).onboarding().guide().ai();
    const bool busy = state.work.has_value();
    const std::optional<EAiService> connected = smartService(settings);

    clearLater(m_body);
    clearLater(m_foot);
    // The tiles are children of the old body, which is about to be deleted, so tiles() must not
    // return them any longer.
    m_tiles.clear();
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new OnboardingText(texts.title(), 22, 700, OnboardingTone::strong, m_scale, m_body));
    column->addSpacing(px(8, m_scale));
    column->addWidget(new OnboardingText(texts.lead(), 13.5, 400, OnboardingTone::muted, m_scale, m_body, 1.5));
    // A checked connection takes precedence over an earlier choice to go on without AI, so the two
    // lines never appear together. It also hides the button for going on without AI further down.
    const std::optional<AiConnection> working = ai->checkedConnection();
    if (working) {
        column->addSpacing(px(12, m_scale));
        const QString model = settings.aiSmart ? settings.aiSmart->model : QString();
        const QString name = model.isEmpty() ? working->name : working->name + QStringLiteral(" · ") + model;
        auto *line = new OnboardingText(texts.readyWith({.connection = name}), 13, 500, OnboardingTone::success,
                                        m_scale, m_body);
        line->setObjectName(QStringLiteral("guide/ai/readyWith"));
        column->addWidget(line);
    } else if (state.doneWithoutAi) {
        column->addSpacing(px(12, m_scale));
        auto *line = new OnboardingText(texts.chosenWithout(), 13, 400, OnboardingTone::warning, m_scale, m_body);
        line->setObjectName(QStringLiteral("guide/ai/chosenWithout"));
        column->addWidget(line);
    }
    // The connected note replaces the others: a local server that the smart role uses says
    // connected, not running. A key service that is not connected gets no note at all. During work
    // the tiles get an empty tap, and chooseAiProvider() checks for work again by itself.
    const auto addTiles = [&](const std::vector<EAiService> &services, bool local) {
        auto *flow = new TileFlowLayout(px(8, m_scale));
        for (EAiService service : services) {
            QString sub;
            if (connected == service)
                sub = texts.connected();
            else if (local)
                sub = aiKindOf(service) == EAiKind::agent ? texts.installed() : texts.running();
            std::function<void()> tap;
            if (!busy)
                tap = [this, service] { chooseAiProvider(service); };
            auto *tile =
                new AiChoiceTile(aiProviderLabel(service), sub, state.selected == service, tap, m_scale, m_body);
            tile->setObjectName(QStringLiteral("guide/ai/tile/") + enumName(service));
            flow->addWidget(tile);
            m_tiles << tile;
        }
        column->addLayout(flow);
    };
    addSectionLabel(column, texts.here(), m_scale, m_body);
    if (ai->searching.value()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(px(8, m_scale));
        row->addWidget(new BusySpinner(px(14, m_scale), m_body));
        auto *line = new OnboardingText(texts.looking(), 13, 400, OnboardingTone::muted, m_scale, m_body);
        line->setObjectName(QStringLiteral("guide/ai/looking"));
        row->addWidget(line, 1);
        column->addLayout(row);
    } else {
        // Goes through the enum rather than through the found list, so the tiles keep a fixed
        // order whatever order the search reports, and a service found twice still gets one tile.
        std::vector<EAiService> local;
        for (EAiService service : enumMembers<EAiService>())
            if (aiKindOf(service) != EAiKind::service &&
                std::find(state.found.begin(), state.found.end(), service) != state.found.end())
                local.push_back(service);
        if (local.empty()) {
            auto *line = new OnboardingText(texts.nothingHere(), 13, 400, OnboardingTone::muted, m_scale, m_body);
            line->setObjectName(QStringLiteral("guide/ai/nothingHere"));
            column->addWidget(line);
        } else {
            addTiles(local, true);
        }
    }
    addSectionLabel(column, texts.services(), m_scale, m_body);
    std::vector<EAiService> services;
    for (EAiService service : enumMembers<EAiService>())
        if (aiKindOf(service) == EAiKind::service && service != EAiService::otherService)
            services.push_back(service);
    addTiles(services, false);
    // The new body goes to the front and the foot is appended at the end, which keeps a surviving
    // card between them. The old body and foot may still be in the column, but hidden.
    m_column->insertWidget(0, m_body);
    m_body->show();

    // The key card stays while its service is chosen, so the typed key stays too.
    // A local server has no key, but its models are picked in the card all the same.
    const bool wantsCard =
        state.selected && aiKindOf(*state.selected) != EAiKind::agent && *state.selected != EAiService::otherService;
    // The selection is read only when a card is wanted, which implies that one exists. Moving from
    // one key service to another drops the card with the key typed in it, and clearing the pointer
    // lets the next test build the new one in this same pass.
    if (m_card && (!wantsCard || m_card->service() != *state.selected)) {
        clearLater(m_card);
        m_card = nullptr;
    }
    if (wantsCard && !m_card) {
        m_card = new AiServiceCard(m_controller, *state.selected, m_scale, this);
        m_column->insertSpacing(1, px(16, m_scale));
        m_column->insertWidget(2, m_card);
        m_card->show();
    }
    // Runs for a kept card as well as for a new one, since the kept card still has to show new
    // work, models and results.
    if (m_card)
        m_card->showState(state, settings);

    m_foot = new QWidget(this);
    auto *foot = new QHBoxLayout(m_foot);
    foot->setContentsMargins(0, px(20, m_scale), 0, 0);
    QPointer<AiChoiceStep> self(this);
    auto *all = new OnboardingButton(
        texts.all(), OnboardingButton::Kind::text, m_scale,
        [self] {
            if (self)
                openSettingsAt(self, ESettingsSection::ai);
        },
        m_foot);
    all->setObjectName(QStringLiteral("guide/ai/all"));
    all->setIcon(AppIcon::adjustments);
    all->setTone(OnboardingTone::strong);
    foot->addWidget(all);
    foot->addStretch(1);
    m_without = new OnboardingButton(
        texts.without(), OnboardingButton::Kind::text, m_scale,
        [self] {
            if (self)
                self->askToGoOnWithoutAi();
        },
        m_foot);
    m_without->setObjectName(QStringLiteral("guide/ai/without"));
    m_without->setTone(OnboardingTone::muted);
    m_without->setEnabled(!busy);
    // With an AI that works there is nothing to go on without: "Next" goes on.
    m_without->setVisible(!working);
    foot->addWidget(m_without);
    m_column->addWidget(m_foot);
    m_foot->show();
}

// Selects the provider and connects it at once if nothing more is needed from the user. Agents and
// local servers go straight on to connecting; a key service does so only if its connection has a
// saved key, and otherwise stops with its card open. Does nothing while other work runs.
void AiChoiceStep::chooseAiProvider(EAiService provider)
{
    OnboardingAiLink *ai = link();
    if (!ai || !m_controller || ai->step().state.value().work)
        return;
    // Selecting comes before the key test because the card follows state.selected; returning first
    // would leave no place to type the key.
    ai->step().selectService(provider);
    const AppSettings &settings = m_controller->settings.value();
    // Points into the settings' own list, so it is used only for the key test and not after
    // connecting starts. The first connection of the service decides if there are several.
    const AiConnection *connection = nullptr;
    for (const AiConnection &each : settings.aiConnections)
        if (each.service == provider) {
            connection = &each;
            break;
        }
    if (aiKindOf(provider) == EAiKind::service && provider != EAiService::otherService &&
        (!connection || !connection->keySavedAt))
        return; // the key card asks for the key
    ai->step().connectOnboardingService(provider);
}

QCoro::Task<void> AiChoiceStep::askToGoOnWithoutAi()
{
    QPointer<AiChoiceStep> self(this);
    OnboardingAiLink *ai = link();
    if (!ai || ai->step().state.value().work)
        co_return;
    const auto &texts = texts::uiTextsOf(this).onboarding().guide().ai();
    // The text goes into a dialog and not into the scaled guide, so its scale is 1.
    auto *body = new OnboardingText(texts.withoutBody(), 13.5, 400, OnboardingTone::muted, 1, nullptr, 1.5);
    const ConfirmRequestLabels labels{texts.withoutTitle(), texts.withoutGo(), texts.withoutConnect(), 480};
    const bool go = co_await askToConfirm(this, body, labels, ConfirmLook::accent);
    // The step can be destroyed while the question is open, so it is tested before any member is
    // used again.
    if (!self || !go)
        co_return;
    co_await goOnWithoutAi();
}

// Saves the manual mode first and then marks the step as done and moves on, so the guide does not
// advance on a choice that was not stored. With a checked connection it only moves on and leaves
// the settings as they are.
QCoro::Task<void> AiChoiceStep::goOnWithoutAi()
{
    QPointer<AiChoiceStep> self(this);
    QPointer<OnboardingController> controller(m_controller);
    OnboardingAiLink *ai = link();
    if (!ai || !controller)
        co_return;
    if (ai->checkedConnection()) {
        // Never switches off an AI that was connected and checked.
        controller->guideNext();
        co_return;
    }
    QString failure;
    try {
        SettingsPatch patch;
        patch.aiMode = EAiMode::manual;
        // Thrown inside the try block so that a missing save function ends in the same error
        // notice as a save that fails.
        if (!controller->services().saveSettings)
            throw std::runtime_error("The settings cannot be saved here");
        co_await controller->services().saveSettings(copySettings(controller->settings.value(), patch));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!controller)
        co_return;
    // After a failure the guide stays on this step and the user can try again; without a notice
    // service it stays there silently.
    if (!failure.isEmpty()) {
        if (controller->notices())
            controller->notices()->showErrorNotice(failure);
        co_return;
    }
    ai->step().goOnWithoutAi();
    controller->guideNext();
}

} // namespace quorvel
