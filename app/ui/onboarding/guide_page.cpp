/*
 * Lays out the guide with its list of steps on the left and, on the right, a card holding the
 * current step and a bar of buttons. The current step and the progress live in the controller:
 * rows and buttons only call it, and the watches on guideStep and progress redraw the page. A
 * change of step renews the list, the bar and the content; a change of progress leaves the content
 * alone, so the step on show keeps its widgets. Replaced rows and buttons are hidden first and
 * deleted later, since a click on one of them can be what started the rebuild.
 */
#include "app/ui/onboarding/guide_page.h"

#include "app/texts/translations.h"
#include "app/ui/controls/fade_stack.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/logo_mark.h"
#include "app/ui/onboarding/guide_ai_step.h"
#include "app/ui/onboarding/guide_daily_step.h"
#include "app/ui/onboarding/guide_first_app_step.h"
#include "app/ui/onboarding/onboarding_widgets.h"
#include "app/ui/shared/translation_provider.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

constexpr std::chrono::milliseconds stepFade{250};

// Rounds each length by itself, so rounded parts can add up to a pixel more or less than their
// rounded sum. GuideStepRow therefore adds up its height first and rounds once.
int px(double units, double scale)
{
    return static_cast<int>(std::lround(units * scale));
}

// Tells whether a step counts as finished. With no default label a compiler can warn when a new
// step is missing here; the final return covers a value outside the cases.
bool stepFlag(const GuideProgress &progress, EGuideStep step)
{
    switch (step) {
    case EGuideStep::ai:
        return progress.aiReady;
    case EGuideStep::daily:
        return progress.dailyDone;
    case EGuideStep::firstApp:
        return progress.hasApp;
    }
    return false;
}

// The right column's card: the step's content over a divider and the bar.
class StepCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Paints the surface behind the step. It shows through because showStep() makes the scroll
    // area and its holder transparent.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(paletteBorder(this), 1));
        painter.setBrush(paletteSurface(this));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// One pixel high at every scale; the card's column has no spacing, so the line touches the content
// above and the bar below.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), paletteBorder(this));
    }
};

} // namespace

// An empty tap means a locked step: the row is dimmed and keeps the normal cursor. A row can be
// current and still be given a tap.
GuideStepRow::GuideStepRow(int number, const QString &title, const QString &note, bool done, bool current,
                           std::function<void()> tap, double scale, QWidget *parent)
    : QWidget(parent)
    , m_number(number)
    , m_title(title)
    , m_note(note)
    , m_done(done)
    , m_current(current)
    , m_tap(std::move(tap))
    , m_scale(scale)
{
    setAccessibleName(title);
    // Padding, title line, gap, note line, padding: 11 + 18.85 + 3 + 16.8 + 11 = 60.65, which is
    // 61 pixels at scale 1. The paddings and the gap are repeated in paintEvent() and must change
    // together.
    const double height = 11 + 14.5 * 1.3 + 3 + 12 * 1.4 + 11;
    setFixedHeight(px(height, scale));
    // Tests the member, as the parameter has been moved from.
    if (m_tap)
        setCursor(Qt::PointingHandCursor);
    else
        setOnboardingDimmed(this, true);
}

// Centres the badge vertically: in a row 61 pixels high at scale 1 it starts at (61 - 26) / 2 =
// 17.5.
QRectF GuideStepRow::badgeRect() const
{
    const double side = 26 * m_scale;
    return QRectF(12 * m_scale, (height() - side) / 2, side, side);
}

// Draws the highlight of the current row first, then the texts, and the badge last because its
// finished form returns early.
void GuideStepRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isOnboardingDimmed(this))
        painter.setOpacity(onboardingDimmedOpacity());
    if (m_current) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteSelectedFill(this));
        painter.drawRoundedRect(QRectF(rect()), 10 * m_scale, 10 * m_scale);
    }
    const QRectF badge = badgeRect();
    const double textLeft = badge.right() + 12 * m_scale;
    // At scale 1 the badge ends at 38 and the text starts at 50, so a row 300 wide leaves 300 - 50
    // - 12 = 238 for the texts, which are cut with an ellipsis beyond that.
    const QRectF textBox(textLeft, 11 * m_scale, width() - textLeft - 12 * m_scale, height() - 22 * m_scale);
    const QFont titleFont = onboardingFont(14.5, 600, m_scale);
    const QFontMetricsF titleMetrics(titleFont);
    painter.setFont(titleFont);
    painter.setPen(paletteText(this));
    painter.drawText(QRectF(textBox.left(), textBox.top(), textBox.width(), titleMetrics.height()), Qt::AlignLeft,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, textBox.width()));
    const QFont noteFont = onboardingFont(12, 400, m_scale);
    painter.setFont(noteFont);
    painter.setPen(paletteTextSecondary(this));
    painter.drawText(
        QRectF(textBox.left(), textBox.top() + titleMetrics.height() + 3 * m_scale, textBox.width(), textBox.height()),
        Qt::AlignLeft | Qt::AlignTop, QFontMetricsF(noteFont).elidedText(m_note, Qt::ElideRight, textBox.width()));
    // Drops the text pen, so that the badge is drawn without an outline.
    painter.setPen(Qt::NoPen);
    // A finished step gets a check on a pale disc of the accent colour, and the return skips the
    // number.
    if (m_done) {
        QColor soft = paletteTarget(this);
        soft.setAlphaF(0.16);
        painter.setBrush(soft);
        painter.drawEllipse(badge);
        const double mark = 15 * m_scale;
        paintIcon(painter, AppIcon::check,
                  QRectF(badge.center().x() - mark / 2, badge.center().y() - mark / 2, mark, mark),
                  paletteTarget(this));
        return;
    }
    // The current step gets a full disc with a white number, the others a quiet disc with a
    // secondary one.
    painter.setBrush(m_current ? paletteTarget(this) : paletteFill(this));
    painter.drawEllipse(badge);
    painter.setFont(onboardingFont(12.5, 600, m_scale));
    painter.setPen(m_current ? QColor(Qt::white) : paletteTextSecondary(this));
    painter.drawText(badge, Qt::AlignCenter, QString::number(m_number));
}

// Qt sends the release to the widget that took the press, even with the pointer elsewhere, so the
// rect test lets a user cancel by dragging off the row. The tap may retire this row through
// rebuildList(), so nothing follows the call.
void GuideStepRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_tap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_tap();
}

// The list, the switcher and the bar must exist before the watches are set and the three build
// calls run, as those fill them. Without a controller only the empty frame is made.
GuidePage::GuidePage(OnboardingController *controller, double scale, QSizeF canvas, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_scale(scale)
{
    setObjectName(QStringLiteral("guidePage"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(px(56, scale), px(12, scale), px(56, scale), px(32, scale));
    outer->setSpacing(px(40, scale));
    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("guide/steps"));
    // The stretch factors 30 and 70 share the width: of 1000 free pixels the list gets about 300
    // and the card 700, as far as minimum sizes allow.
    outer->addWidget(m_list, 30);

    auto *card = new StepCard(this);
    card->setObjectName(QStringLiteral("guide/stepPage"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    m_content = new CrossFadeSwitcher(stepFade, card);
    m_content->setObjectName(QStringLiteral("guide/content"));
    cardColumn->addWidget(m_content, 1);
    cardColumn->addWidget(new Divider(card));
    m_bar = new QWidget(card);
    m_bar->setObjectName(QStringLiteral("guide/bar"));
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(px(20, scale), px(12, scale), px(20, scale), px(12, scale));
    cardColumn->addWidget(m_bar);
    outer->addWidget(card, 70);
    Q_UNUSED(canvas);

    if (controller) {
        m_stepWatch = watchSharedValue(controller->guideStep, this, [this](EGuideStep) {
            rebuildList();
            rebuildBar();
            showStep();
        });
        // The content is not switched here, because the step is the same; only locks, marks and
        // buttons depend on the progress.
        m_progressWatch = watchSharedValue(controller->progress, this, [this](const GuideProgress &) {
            rebuildList();
            rebuildBar();
        });
        QPointer<OnboardingController> live(controller);
        // The user may have changed the permission in the system's settings while the app was in
        // the background, so it is read again on return. With this page as context the connection
        // ends when the page does.
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [live](Qt::ApplicationState state) {
            if (live && state == Qt::ApplicationActive)
                live->readOnboardingNoticePermission();
        });
        // Called after the watches are in place, so that a step or progress change it causes is
        // not missed.
        controller->startOnboardingAiStep();
    }
    rebuildList();
    rebuildBar();
    showStep();
}

// Cancels the watches whose callbacks hold a bare this; Qt drops the application state connection
// by itself.
GuidePage::~GuidePage()
{
    m_stepWatch.cancel();
    m_progressWatch.cancel();
}

// Returns the holder that carries the margins, with the step inside it, or null when the
// switcher's current widget is missing or is not a scroll area.
QWidget *GuidePage::stepContent() const
{
    auto *scroll = qobject_cast<QScrollArea *>(m_content->current());
    return scroll ? scroll->widget() : nullptr;
}

// Remakes the header and the rows from the controller's step and progress.
void GuidePage::rebuildList()
{
    if (!m_controller)
        return;
    // A widget holds one layout at a time, so the old one must go before the new one is set.
    // Deleting it leaves the widgets alive as children of m_list, and the loop below retires them.
    delete m_list->layout();
    // A row may be the one whose tap runs this: it goes in a later turn.
    for (QWidget *old : m_list->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Besides hiding the widget, this sets its explicit show/hide mark, by which the last loop
        // of this method passes over the old rows.
        old->hide();
        old->deleteLater();
    }
    m_rows.clear();
    const auto &texts = texts::uiTextsOf(this).onboarding().guide();
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, px(24, m_scale), 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(px(12, m_scale), 0, px(12, m_scale), px(22, m_scale));
    header->setSpacing(px(10, m_scale));
    auto *emblem = new LogoMark(px(26, m_scale), m_list);
    header->addWidget(emblem);
    header->addWidget(new OnboardingText(texts.title(), 15, 600, OnboardingTone::strong, m_scale, m_list), 1);
    column->addLayout(header);
    const GuideProgress progress = m_controller->progress.value();
    const EGuideStep current = m_controller->guideStep.value();
    struct StepTexts
    {
        EGuideStep step;
        QString title;
        QString note;
    };
    const StepTexts steps[] = {
        {EGuideStep::ai, texts.steps().ai(), texts.stepNotes().ai()},
        {EGuideStep::daily, texts.steps().daily(), texts.stepNotes().daily()},
        {EGuideStep::firstApp, texts.steps().firstApp(), texts.stepNotes().firstApp()},
    };
    int number = 1;
    for (const StepTexts &step : steps) {
        std::function<void()> tap;
        // The first step can always be opened and the others as soon as aiReady is true, in any
        // order. Until then rows 2 and 3 get an empty tap and appear locked.
        if (step.step == EGuideStep::ai || progress.aiReady) {
            QPointer<OnboardingController> live(m_controller);
            // The target is copied into the callback, as the steps array ends with this call.
            tap = [live, target = step.step] {
                if (live)
                    live->goToGuideStep(target);
            };
        }
        // The done mark is withheld from the current step, so a finished step that is opened again
        // shows its number in the current colours and not the check.
        auto *row =
            new GuideStepRow(number++, step.title, step.note, stepFlag(progress, step.step) && step.step != current,
                             step.step == current, tap, m_scale, m_list);
        row->setObjectName(QStringLiteral("guide/step/") + enumName(step.step));
        column->addWidget(row);
        column->addSpacing(px(4, m_scale));
        m_rows << row;
    }
    column->addStretch(1);
    // The new rows show now, not a turn later; the old ones, hidden, wait for their deletion.
    for (QWidget *piece : m_list->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!piece->testAttribute(Qt::WA_WState_ExplicitShowHide))
            piece->show();
}

// Keeps the bar's layout, whose margins are set once in the constructor, and replaces only what is
// in it.
void GuidePage::rebuildBar()
{
    if (!m_controller)
        return;
    for (OnboardingButton *old : {m_back, m_end}) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    // Cleared because the first step makes no back button, and the next rebuild must not touch the
    // one being deleted.
    m_back = nullptr;
    m_end = nullptr;
    // The cast holds because the constructor gives m_bar a QHBoxLayout.
    auto *bar = static_cast<QHBoxLayout *>(m_bar->layout());
    // Removes the entries of the old buttons and the old stretch, which would otherwise pile up
    // with every rebuild. Deleting an entry does not delete its button.
    while (QLayoutItem *item = bar->takeAt(0))
        delete item;
    const auto &texts = texts::uiTextsOf(this).onboarding();
    const EGuideStep step = m_controller->guideStep.value();
    const GuideProgress progress = m_controller->progress.value();
    QPointer<OnboardingController> live(m_controller);
    if (step != EGuideStep::ai) {
        m_back = new OnboardingButton(
            texts.back(), OnboardingButton::Kind::text, m_scale,
            [live] {
                if (live)
                    live->guideBack();
            },
            m_bar);
        m_back->setObjectName(QStringLiteral("guide/back"));
        m_back->setTone(OnboardingTone::muted);
        bar->addWidget(m_back);
        m_back->show();
    }
    // Pushes the end button to the right edge, also on the first step, where nothing stands to its
    // left.
    bar->addStretch(1);
    // The last step ends the guide either way; hasApp only decides between a filled done button
    // and a plain later button.
    if (step == EGuideStep::firstApp) {
        const bool hasApp = progress.hasApp;
        m_end = new OnboardingButton(
            hasApp ? texts.guide().done() : texts.guide().later(),
            hasApp ? OnboardingButton::Kind::filled : OnboardingButton::Kind::text, m_scale,
            [live] {
                if (live)
                    live->finishGuide();
            },
            m_bar);
        m_end->setObjectName(hasApp ? QStringLiteral("guide/done") : QStringLiteral("guide/later"));
    } else {
        m_end = new OnboardingButton(
            texts.next(), OnboardingButton::Kind::filled, m_scale,
            [live] {
                if (live)
                    live->guideNext();
            },
            m_bar);
        m_end->setObjectName(QStringLiteral("guide/next"));
        // On the first step this stays disabled until aiReady turns true, when the progress watch
        // rebuilds the bar; on the daily step it is enabled at once.
        m_end->setEnabled(step == EGuideStep::daily || progress.aiReady);
    }
    bar->addWidget(m_end);
    m_end->show();
}

// The step's name is the key given to the switcher. The factory holds copies and not this, so it
// builds the step that was current when the switch was requested.
void GuidePage::showStep()
{
    if (!m_controller)
        return;
    const EGuideStep step = m_controller->guideStep.value();
    QPointer<OnboardingController> controller(m_controller);
    const double scale = m_scale;
    CrossFadeSwitcher *switcher = m_content;
    m_content->switchTo(enumName(step), [controller, step, scale, switcher]() -> QWidget * {
        // Made inside the page, so the steps find their texts above them.
        auto *scroll = new QScrollArea(switcher);
        scroll->setFrameShape(QFrame::NoFrame);
        // Lets the holder follow the width of the viewport, so texts wrap to the card and
        // scrolling begins only when the content is too tall.
        scroll->setWidgetResizable(true);
        // Viewport, palette and scroll area are all cleared, since any of them painting its own
        // background would cover the card.
        scroll->viewport()->setAutoFillBackground(false);
        QPalette clear = scroll->palette();
        clear.setColor(QPalette::Window, Qt::transparent);
        clear.setColor(QPalette::Base, Qt::transparent);
        scroll->setPalette(clear);
        scroll->setAutoFillBackground(false);
        auto *holder = new QWidget(scroll->viewport());
        holder->setAutoFillBackground(false);
        QWidget *content = nullptr;
        switch (step) {
        case EGuideStep::ai:
            content = new AiChoiceStep(controller, scale, holder);
            break;
        case EGuideStep::daily:
            content = new DailyScanStep(controller, scale, holder);
            break;
        case EGuideStep::firstApp:
            content = new FirstAppStep(controller, scale, holder);
            break;
        }
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(px(32, scale), px(28, scale), px(32, scale), px(20, scale));
        // This step has a fixed width and is centred both ways; the others take the full width and
        // are held to the top by a stretch.
        if (step == EGuideStep::firstApp) {
            // Centred by stretches, not an alignment, so its wrapped texts get their height.
            auto *row = new QHBoxLayout;
            row->addStretch(1);
            row->addWidget(content);
            row->addStretch(1);
            column->addStretch(1);
            column->addLayout(row);
            column->addStretch(1);
        } else {
            column->addWidget(content);
            column->addStretch(1);
        }
        // Comes after the holder has its layout, which Qt requires for the widget to be sized and
        // shown. The scroll area now owns the holder, and stepContent() finds it there.
        scroll->setWidget(holder);
        return scroll;
    });
}

} // namespace quorvel
