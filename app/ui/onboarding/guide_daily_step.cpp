/*
 * Builds the guide's daily-scan page by replacing its whole body each time a watched value
 * changes: the settings, the notice permission or the scan job's refusal. Everything shown is read
 * from the controller during rebuild(). A pick or a toggle travels the other way, as a patch with
 * one field set that save() passes to the controller's saveSettings service. The page does not
 * update itself after a save; it follows once the watched settings change.
 */
#include "app/ui/onboarding/guide_daily_step.h"

#include "app/core/settings/notice_service.h"
#include "app/texts/translations.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/onboarding/onboarding_widgets.h"
#include "app/ui/shared/translation_provider.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

// Rounds to the nearest pixel, halves away from zero: 22 units at scale 1.25 are 27.5 and become
// 28.
int px(double units, double scale)
{
    return static_cast<int>(std::lround(units * scale));
}

// A check in a circle, in the accent colour.
class AllowedMark : public QWidget
{
public:
    // The side arrives already in pixels, as the caller has put it through px().
    AllowedMark(int side, QWidget *parent) : QWidget(parent) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, AppIcon::checkCircle, QRectF(rect()), onboardingToneColour(this, OnboardingTone::accent));
    }
};

} // namespace

// Pads to two digits but checks no range: 7 gives "07:00" and 24 would give "24:00". rebuild()
// passes only hours from 0 to 23.
QString formatScanHour(int hour)
{
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

// The closing rebuild() makes the first body without relying on a watch to report a starting
// value. With a null controller nothing is watched and the page stays empty.
DailyScanStep::DailyScanStep(OnboardingController *controller, double scale, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_scale(scale)
{
    setObjectName(QStringLiteral("guide/dailyStep"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    if (controller) {
        m_settingsWatch = watchSharedValue(controller->settings, this, [this](const AppSettings &) { rebuild(); });
        m_permissionWatch = watchSharedValue(controller->noticePermission, this,
                                             [this](const std::optional<ENoticePermission> &) { rebuild(); });
        m_refusalWatch =
            watchSharedValue(controller->scanJobRefusal, this, [this](const std::optional<QString> &) { rebuild(); });
    }
    rebuild();
}

// The watch callbacks hold a bare this, so they are cancelled here, before a late change could
// call rebuild() on a page that is going away.
DailyScanStep::~DailyScanStep()
{
    m_settingsWatch.cancel();
    m_permissionWatch.cancel();
    m_refusalWatch.cancel();
}

// Makes a new body from the controller's present values. If the controller is gone it returns
// before touching the old body, which then stays as it was.
void DailyScanStep::rebuild()
{
    if (!m_controller)
        return;
    // The old body is hidden now but deleted in a later turn, because a rebuild can start from a
    // callback of one of its own controls.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    const AppSettings settings = m_controller->settings.value();
    const auto &texts = texts::uiTextsOf(this).onboarding().guide().daily();
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new OnboardingText(texts.title(), 22, 700, OnboardingTone::strong, m_scale, m_body));
    column->addSpacing(px(8, m_scale));
    column->addWidget(new OnboardingText(texts.lead(), 13.5, 400, OnboardingTone::muted, m_scale, m_body, 1.5));
    column->addSpacing(px(22, m_scale));

    auto *hourRow = new QHBoxLayout;
    hourRow->addWidget(new OnboardingText(texts.hour(), 13.5, 400, OnboardingTone::strong, m_scale, m_body), 1);
    QList<MenuEntry> hours;
    // Each entry carries the number as its value next to the text; the pick callback reads that
    // number back with toInt() and never parses "09:00".
    for (int hour = 0; hour < 24; ++hour) {
        MenuEntry entry;
        entry.text = formatScanHour(hour);
        entry.value = hour;
        hours.append(entry);
    }
    // A stored hour out of range is shown as the nearest valid one, so 30 appears as 23:00. The
    // setting itself is not rewritten here.
    const int hour = std::clamp(settings.autoScanHour, 0, 23);
    // Turns null when the page is destroyed, so a pick or toggle that arrives later does nothing.
    QPointer<DailyScanStep> self(this);
    m_hour = new DropdownPill(
        formatScanHour(hour), hour, hours,
        [self](const QVariant &picked) {
            // The returned task is dropped on purpose: a QCoro task starts at once and runs on
            // without its handle, so the menu does not wait for the save.
            if (self)
                self->setScanHour(picked.toInt());
        },
        QString(), 200, m_body);
    m_hour->setObjectName(QStringLiteral("guide/daily/hour"));
    hourRow->addWidget(m_hour, 0, Qt::AlignVCenter);
    column->addLayout(hourRow);
    column->addSpacing(px(16, m_scale));

    // Puts a title over a note on the left and either a widget or a layout on the right; the
    // caller passes null for the other. It returns the note so that it can be named, and captures
    // by reference, so it must not outlive this call.
    const auto addRow = [&](const QString &title, const QString &note, QWidget *end, QLayout *endLayout,
                            OnboardingTone noteTone = OnboardingTone::muted) {
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(px(2, m_scale));
        texts->addWidget(new OnboardingText(title, 13.5, 400, OnboardingTone::strong, m_scale, m_body));
        auto *noteText = new OnboardingText(note, 12, 400, noteTone, m_scale, m_body);
        texts->addWidget(noteText);
        row->addLayout(texts, 1);
        row->addSpacing(px(12, m_scale));
        if (end)
            row->addWidget(end);
        if (endLayout)
            row->addLayout(endLayout);
        column->addLayout(row);
        return noteText;
    };
    // A job the system's scheduler refused is off, with the scheduler's reason.
    const std::optional<QString> refusal = m_controller->scanJobRefusal.value();
    const auto &scans = texts::uiTextsOf(this).settings().scans();
    // Three cases: no refusal gives an empty text that is not shown, a refusal with an empty
    // reason gives the general failure text, and one with a reason gives the text that quotes it.
    const QString refusalText = !refusal ? QString()
        : refusal->isEmpty()             ? scans.afterQuitFailed()
                                         : scans.afterQuitErrorLinux({.error = *refusal});
    // A refusal wins over the setting: with scanAfterQuit true and a refusal present the switch
    // starts off, and the note below turns to the warning tone.
    m_afterQuit = new ToggleSwitch(
        settings.scanAfterQuit && !refusal,
        [self](bool value) {
            if (self)
                self->setScanAfterQuit(value);
        },
        m_body);
    m_afterQuit->setObjectName(QStringLiteral("guide/daily/afterQuit"));
    OnboardingText *afterQuitNote = refusal
        ? addRow(texts.afterQuit(), refusalText, m_afterQuit, nullptr, OnboardingTone::warning)
        : addRow(texts.afterQuit(), texts.afterQuitNote(), m_afterQuit, nullptr);
    afterQuitNote->setObjectName(QStringLiteral("guide/daily/afterQuitNote"));

    // Cleared on each rebuild, since the permission can lose its value between two of them.
    m_noticesShown = false;
    // Without a system-notice service there is nothing to allow.
    if (const auto permission = m_controller->noticePermission.value()) {
        column->addSpacing(px(16, m_scale));
        auto *state = new QVBoxLayout;
        state->setSpacing(px(4, m_scale));
        // These buttons act on the controller and not on the page, so it is the controller's life
        // that their callbacks check.
        QPointer<OnboardingController> live(m_controller);
        switch (*permission) {
        case ENoticePermission::allowed: {
            auto *line = new QHBoxLayout;
            line->setSpacing(px(6, m_scale));
            line->addWidget(new AllowedMark(px(16, m_scale), m_body));
            auto *allowed = new OnboardingText(texts.allowed(), 13, 500, OnboardingTone::accent, m_scale, m_body);
            allowed->setObjectName(QStringLiteral("guide/daily/allowed"));
            allowed->setWordWrap(false);
            line->addWidget(allowed);
            state->addLayout(line);
            break;
        }
        case ENoticePermission::denied: {
            auto *denied = new OnboardingText(texts.denied(), 12.5, 400, OnboardingTone::warning, m_scale, m_body);
            denied->setObjectName(QStringLiteral("guide/daily/denied"));
            denied->setAlignment(Qt::AlignRight);
            state->addWidget(denied);
            // The service is looked up again at the click, because what was there when the button
            // was made may have changed by then.
            if (m_controller->services().openNoticeSettings) {
                auto *open = new OnboardingButton(
                    texts.openSettings(), OnboardingButton::Kind::text, m_scale,
                    [live] {
                        if (live && live->services().openNoticeSettings)
                            live->services().openNoticeSettings();
                    },
                    m_body);
                open->setObjectName(QStringLiteral("guide/daily/openSettings"));
                state->addWidget(open, 0, Qt::AlignRight);
            }
            break;
        }
        case ENoticePermission::unknown: {
            // The click only asks. When the answer changes noticePermission, the watch rebuilds
            // the body and another case takes this button's place.
            auto *allow = new OnboardingButton(
                texts.allow(), OnboardingButton::Kind::filled, m_scale,
                [live] {
                    if (live)
                        live->requestNoticePermission();
                },
                m_body);
            allow->setObjectName(QStringLiteral("guide/daily/allow"));
            state->addWidget(allow);
            break;
        }
        }
        addRow(texts.notices(), texts.noticesNote(), nullptr, state);
        m_noticesShown = true;
    }
    column->addStretch(1);
    m_column->addWidget(m_body);
    // A child added to a visible parent starts hidden; showing it here avoids a turn with neither
    // the old body nor the new one.
    m_body->show();
}

// Holds the controller in a local pointer and uses no member after the await, so the page may be
// destroyed while the save is running.
QCoro::Task<void> DailyScanStep::save(SettingsPatch patch)
{
    QPointer<OnboardingController> controller(m_controller);
    if (!controller || !controller->services().saveSettings)
        co_return;
    QString failure;
    try {
        // The patch is combined with the settings as they are at this moment, not as they were
        // when the control was built.
        co_await controller->services().saveSettings(copySettings(controller->settings.value(), patch));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Checked a second time because the controller may have gone during the await.
    if (controller && !failure.isEmpty() && controller->notices())
        controller->notices()->showErrorNotice(failure);
}

// Stores the hour as given, without a range check; the menu offers only 0 to 23.
QCoro::Task<void> DailyScanStep::setScanHour(int hour)
{
    SettingsPatch patch;
    patch.autoScanHour = hour;
    co_await save(patch);
}

// Takes the same path as setScanHour(); a caller that awaits it resumes after the save and any
// error notice.
QCoro::Task<void> DailyScanStep::setScanAfterQuit(bool value)
{
    SettingsPatch patch;
    patch.scanAfterQuit = value;
    co_await save(patch);
}

} // namespace quorvel
