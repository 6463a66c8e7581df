/*
 * Turns the state of the open app's scan into one of two widget sets, the progress row or the
 * split button, and carries presses back to the scan actions. Changes of the controller's appScan
 * and openApp run refresh(), which picks a form and either rebuilds through clear() or updates the
 * row in place. A press of "Scan now" is a coroutine that may end in a note instead of a scan, and
 * the note lives beside the button only. Code that resumes after a wait must check that the
 * control still exists before it touches a member.
 */
#include "app/ui/workspace/workspace_scan_control.h"

#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_outcome_line.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_row_services.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/keywords/task_state_icon.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/marks/task_progress_row.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quorvel {

namespace {

// Packs an entry into one string that choose() takes apart again, so both must keep the same words
// and the same field order. A recount of module "m1" for market "us" becomes "numbers|us|m1";
// without a market the middle field stays empty, "numbers||m1".
QString menuValue(const ScanMenuItem &item)
{
    switch (item.action) {
    case EScanMenuAction::scanAllAgain:
        return QStringLiteral("again");
    case EScanMenuAction::scanMarketAgain:
        return QStringLiteral("market");
    case EScanMenuAction::numbers:
        return QStringLiteral("numbers|") + item.market.value_or(QString()) + QLatin1Char('|') + item.moduleId;
    }
    return {};
}

constexpr int noteWidth = 220;
constexpr int noteFontPixels = 12;
constexpr int noteGap = 8; // between the note and the button

// Why "Scan now" queued nothing: up to two wrapped lines in the secondary text colour,
// read from the theme when painted.
class ScanNote : public QWidget
{
public:
    ScanNote(QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text))
    {
        setObjectName(QStringLiteral("scanNote"));
        // With a fixed width the text wraps instead of pushing the header wider: 220 less the gap
        // of 8 leaves 212 pixels for the words. The tooltip holds the whole text in case the lines
        // do not fit the height.
        setFixedWidth(noteWidth);
        setToolTip(m_text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A whole pixel size: the font is drawn as it is, unscaled.
        static const LogicalFont font(noteFontPixels, 500);
        painter.setFont(font.font());
        painter.setPen(paletteTextSecondary(this));
        painter.drawText(rect().adjusted(0, 0, -noteGap, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap,
                         m_text);
    }

private:
    QString m_text;
};

} // namespace

ScanControlForm scanControlForm(const std::optional<TaskRecord> &scan)
{
    // The order of the tests matters: a queued task counts as queued even when it has a retry
    // time. The waiting form is given only when retryAfter is set, which is why refresh() and
    // showRow() read it there without a check.
    if (!scan || !scan->isActive())
        return ScanControlForm::idle;
    if (scan->state == ETaskState::queued)
        return ScanControlForm::queued;
    return scan->retryAfter ? ScanControlForm::waiting : ScanControlForm::running;
}

WorkspaceScanControl::WorkspaceScanControl(WorkspaceController &controller, WorkspaceScanServices services,
                                           NoticeService *notices, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_actions(controller, std::move(services))
    , m_notices(notices)
    , m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("scanControl"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    // Qt calls slots in the order they were connected, so on a change of the app or the scan the
    // widgets are brought up to date first and the note is dropped after.
    connect(&controller.appScan, &SharedValueBase::changed, this, &WorkspaceScanControl::refresh);
    connect(&controller.openApp, &SharedValueBase::changed, this, &WorkspaceScanControl::refresh);
    // The note holds for the app and while no scan of it runs; when the app's keywords
    // are read again, it is asked again.
    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{&controller.openApp, &controller.appScan})
        connect(value, &SharedValueBase::changed, this, [this] { setNote(QString()); });
    connect(&controller.loadedKeywords, &SharedValueBase::changed, this, [this] {
        if (m_note)
            askNoteAgain();
    });
    // Builds the first widgets. The form already starts as idle, so it is the missing m_scanNow
    // that makes refresh() create the split button here.
    refresh();
}

void WorkspaceScanControl::clear()
{
    setNote(QString());
    for (QWidget *old :
         {static_cast<QWidget *>(m_row), static_cast<QWidget *>(m_scanNow), static_cast<QWidget *>(m_menu)})
        if (old) {
            // Deletion waits for the event loop because the call may come from a press inside one
            // of these widgets, such as the stop button. Hiding them at once keeps the old set
            // from showing next to the new one.
            m_layout->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    // The guarded pointers turn null only when the widgets are really deleted, which comes later.
    // They are reset by hand so that refresh() and the accessors see the widgets as gone right
    // away.
    m_row = nullptr;
    m_scanNow = nullptr;
    m_menu = nullptr;
    m_rowTaskId.reset();
}

void WorkspaceScanControl::refresh()
{
    const std::optional<TaskRecord> &scan = m_controller.appScan.value();
    // Without an open app the scan is ignored. A form other than idle therefore proves that the
    // scan has a value, and the code below the idle branch relies on that when it dereferences it.
    const ScanControlForm form = m_controller.openApp.value() ? scanControlForm(scan) : ScanControlForm::idle;
    if (form == ScanControlForm::idle) {
        if (m_form != ScanControlForm::idle || !m_scanNow)
            showSplitButton();
        m_form = form;
        return;
    }
    // The same scan in the same form only moves its label and bar.
    if (form != m_form || !m_row || m_rowTaskId != scan->id) {
        m_form = form;
        showRow(*scan);
        return;
    }
    const auto &texts = texts::currentTranslations().workspace().scan();
    if (form == ScanControlForm::running) {
        // A total of 0 means the count is not known yet, so the label says the scan is starting;
        // with 3 done of 40 it shows those two numbers. An empty step leaves the hint as it was.
        m_row->setLabel(scan->total != 0 ? texts.running({qint64(scan->done), qint64(scan->total)}) : texts.starting());
        m_row->setFraction(progressFraction(*scan));
        if (HoverHint *hint = m_row->labelHint(); hint && !scan->step.isEmpty())
            hint->setText(scan->step);
    } else if (form == ScanControlForm::waiting) {
        m_row->setLabel(texts.busy({scan->retryAfter->toLocalTime().toString(QStringLiteral("HH:mm"))}));
    }
}

void WorkspaceScanControl::showRow(const TaskRecord &scan)
{
    clear();
    const auto &texts = texts::currentTranslations();
    const auto &scanTexts = texts.workspace().scan();
    QString label;
    QString hint;
    std::optional<double> fraction;
    std::optional<AppIcon> icon;
    switch (m_form) {
    case ScanControlForm::queued:
        label = scanTexts.queued();
        hint = scanTexts.queuedHint();
        icon = AppIcon::clock;
        break;
    case ScanControlForm::waiting:
        label = scanTexts.busy({scan.retryAfter->toLocalTime().toString(QStringLiteral("HH:mm"))});
        hint = scanTexts.busyHint();
        icon = AppIcon::pause;
        break;
    // refresh() does not come here with the idle form; it shares the running case so that the
    // switch names each form. Running gives the row a fraction and no icon, while queued and
    // waiting give it an icon and no fraction.
    case ScanControlForm::running:
    case ScanControlForm::idle:
        label = scan.total != 0 ? scanTexts.running({qint64(scan.done), qint64(scan.total)}) : scanTexts.starting();
        // A placeholder keeps the hint in place until the scan names its first step.
        hint = scan.step.isEmpty() ? scanTexts.starting() : scan.step;
        fraction = progressFraction(scan);
        break;
    }
    m_row = new TaskProgressRow(
        label, hint, fraction, icon, texts.tasks().stopHint(), [this] { run([this] { m_actions.stopAppScan(); }); },
        this);
    m_row->setObjectName(QStringLiteral("scanProgress"));
    m_row->setFixedWidth(rowWidth);
    m_rowTaskId = scan.id;
    m_layout->addWidget(m_row);
}

void WorkspaceScanControl::showSplitButton()
{
    clear();
    const auto &texts = texts::currentTranslations().workspace().scan();
    PagePillLook look;
    look.icon = AppIcon::refresh;
    look.expandMark = false;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on to its end
    // without an owner.
    m_scanNow = new PagePill(
        texts.now(), look, [this] { pressScanNow(); }, this);
    m_scanNow->setObjectName(QStringLiteral("scanNow"));
    PagePillLook more;
    more.icon = AppIcon::dropDown;
    more.expandMark = false;
    more.hint = texts.more();
    m_menu = new PagePill(
        QString(), more, [this] { return menuEntries(); }, [this](const QVariant &value) { choose(value); }, {}, this);
    m_menu->setObjectName(QStringLiteral("scanMenu"));
    m_layout->addWidget(m_scanNow);
    m_layout->addWidget(m_menu);
}

QList<MenuEntry> WorkspaceScanControl::menuEntries() const
{
    const texts::Translations &texts = texts::currentTranslations();
    std::vector<ScanNumberModule> modules;
    const std::optional<TrackedApp> &app = m_controller.openApp.value();
    // Number modules depend on the app's store. With no open app or no such service the list stays
    // empty, and the entries are built from the market alone.
    if (app && m_actions.services().numberModules)
        modules = m_actions.services().numberModules(app->store);
    QList<MenuEntry> entries;
    for (const ScanMenuItem &item : scanMenuItems(scanMenuMarket(m_controller), modules, texts)) {
        MenuEntry entry;
        entry.text = item.text;
        entry.value = menuValue(item);
        entry.icon = item.action == EScanMenuAction::numbers ? AppIcon::mathFunction : AppIcon::refresh;
        if (item.action == EScanMenuAction::numbers && !m_actions.services().recountNumbers) {
            entry.enabled = false;
            entry.hint = texts.keywords().numbers().tasksLater();
        }
        entries << entry;
    }
    return entries;
}

void WorkspaceScanControl::choose(const QVariant &value)
{
    const QString chosen = value.toString();
    if (chosen == QLatin1String("again"))
        run([this] { m_actions.scanAllAgain(); });
    else if (chosen == QLatin1String("market"))
        run([this] { m_actions.scanMarketAgain(); });
    else if (chosen.startsWith(QLatin1String("numbers|")))
        run([this, chosen] {
            // The module id is taken as all that follows the second bar, so an id that holds a bar
            // itself still arrives whole. The market is exactly the field between the two bars.
            recountNumbers(chosen.section(QLatin1Char('|'), 2), chosen.section(QLatin1Char('|'), 1, 1));
        });
}

void WorkspaceScanControl::recountNumbers(const QString &moduleId, const QString &market)
{
    const std::optional<TrackedApp> &app = m_controller.openApp.value();
    const WorkspaceScanServices &services = m_actions.services();
    if (!app || !services.recountNumbers || !services.numberModules)
        return;
    // The menu value carries just the id, so the module is looked up again in the current list. An
    // id that is no longer there does nothing, and an empty market is passed on as no market.
    for (const ScanNumberModule &module : services.numberModules(app->store)) {
        if (module.id == moduleId) {
            services.recountNumbers(*app, module, market.isEmpty() ? std::nullopt : std::optional<QString>(market));
            return;
        }
    }
}

QCoro::Task<void> WorkspaceScanControl::pressScanNow()
{
    if (m_asking)
        co_return;
    m_asking = true;
    // The control can be deleted while the question is open. The guarded pointer is tested before
    // m_asking is reset, since that write would otherwise go to freed memory.
    QPointer<WorkspaceScanControl> self(this);
    EScanNeed need = EScanNeed::something;
    QString failure;
    try {
        need = co_await m_actions.scanNowNeed();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_asking = false;
    if (!failure.isEmpty()) {
        if (m_notices)
            m_notices->showErrorNotice(failure);
        co_return;
    }
    if (need != EScanNeed::something) {
        setNote(scanNeedLine(need, texts::currentTranslations()));
        co_return;
    }
    setNote(QString());
    run([this] { m_actions.scanNow(); });
}

QCoro::Task<void> WorkspaceScanControl::askNoteAgain()
{
    // This has a flag of its own, apart from m_asking, so a press is not blocked while the note is
    // being asked again.
    if (m_askingAgain)
        co_return;
    m_askingAgain = true;
    QPointer<WorkspaceScanControl> self(this);
    std::optional<EScanNeed> need;
    try {
        need = co_await m_actions.scanNowNeed();
    } catch (const std::exception &) {
        // Not asked for by the user: the note goes, the next press tells the failure.
    }
    if (!self)
        co_return;
    m_askingAgain = false;
    // A press meanwhile has the last word.
    if (m_asking || !m_note)
        co_return;
    setNote(need ? scanNeedLine(*need, texts::currentTranslations()) : QString());
}

void WorkspaceScanControl::setNote(const QString &text)
{
    // The same text is skipped only while its box is there or there is nothing to show. If the box
    // is gone, the same text builds a new one.
    if (text == m_noteText && (text.isEmpty() || m_note))
        return;
    m_noteText = text;
    if (m_note) {
        m_layout->removeWidget(m_note);
        m_note->hide();
        m_note->deleteLater();
        m_note = nullptr;
    }
    if (text.isEmpty() || !m_scanNow)
        return;
    m_note = new ScanNote(text, this);
    // Inserting at the button's own index moves the button one place on: note, "Scan now", menu.
    m_layout->insertWidget(m_layout->indexOf(m_scanNow), m_note);
}

void WorkspaceScanControl::run(const std::function<void()> &action)
{
    if (m_notices) {
        reportActionError(*m_notices, action);
        return;
    }
    // The actions start from Qt event handlers, and an exception must not travel through Qt's
    // event loop.
    try {
        action();
    } catch (const std::exception &) {
        // Without a notice service there is nowhere to tell; the control stays as it was.
    }
}

} // namespace quorvel
