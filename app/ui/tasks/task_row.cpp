/*
 * Shows one task as an icon, a title, a line of details and, as its state asks, a stop button, a
 * progress bar or an end mark with the time. setTask() takes in the record: it derives the texts,
 * drops old measurements and makes or removes the button and bar. shapeAt() wraps the texts for a
 * width and keeps the result; sizeHint() and layOut() both use it, and paintEvent() draws the
 * lines that layOut() stored. New text therefore has to pass through these steps in order. The bar
 * animates itself while it has no fraction.
 */
#include "app/ui/tasks/task_row.h"

#include "app/core/tasks/task_lines.h"
#include "app/core/tasks/task_outcome_line.h"
#include "app/keywords/notices/tray_menu_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/task_state_icon.h"
#include "app/ui/core/elided_lines.h"
#include "app/ui/tasks/task_sections.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace quorvel {

namespace {
constexpr int sidePadding = 8;
constexpr int topPadding = 10;
constexpr int textLeft = sidePadding + TaskRow::iconSide + 12;
constexpr int titleGap = 3;
constexpr int barGap = 8;
constexpr int markSide = 18;
constexpr int timeGap = 6;
constexpr int trailingGap = 10;

const QFont &titleFont()
{
    static const QFont font = LogicalFont(13, 600).font();
    return font;
}

// Digits of equal width, so a moving count does not shake the line.
const QFont &detailFont()
{
    static const QFont font = LogicalFont(12, 400, tabularFontFamily).font();
    return font;
}

QString detailsOf(const TaskRecord &task)
{
    const texts::Translations &texts = texts::currentTranslations();
    const auto country = [&texts](const QString &code) { return marketCountryName(texts, code); };
    QStringList parts;
    parts << storeLineText(task, texts);
    // A finished task tells how it ended, an unfinished one what it does.
    parts << (task.isFinished() ? taskOutcomeLine(task, texts, country) : taskTitleLine(task, texts, country));
    if (task.automatic)
        parts << texts.tasks().byItself();
    if (task.origin) {
        switch (*task.origin) {
        case EActionOrigin::chat:
            parts << texts.tasks().byChat();
            break;
        case EActionOrigin::console:
            parts << texts.tasks().byConsole();
            break;
        case EActionOrigin::agent:
            parts << texts.tasks().byAgent();
            break;
        }
    }
    // Empty parts go before the join, so "A", "" and "B" give "A · B" and not two separators in a
    // row.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

} // namespace

TaskRowBar::TaskRowBar(QWidget *parent)
    : QWidget(parent)
    , m_sweep(new Animation(std::chrono::milliseconds(1200), CubicCurve::linear(), 0, this))
{
    setFixedHeight(barHeight);
    // Each value repaints the bar. At the end of a run the next one starts from 0, unless a
    // fraction has arrived or the bar is hidden.
    connect(m_sweep, &Animation::valueChanged, this, [this](double value) {
        update();
        // Without a value the stretch sweeps across again and again.
        if (value >= 1 && !m_fraction && isVisible()) {
            m_sweep->jumpTo(0);
            m_sweep->animateTo(1);
        }
    });
}

void TaskRowBar::setFraction(std::optional<double> fraction)
{
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    updateMotion();
    update();
}

void TaskRowBar::setColourRole(bool waiting)
{
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    update();
}

QColor TaskRowBar::fillColour() const
{
    return m_waiting ? paletteScoreMid(this) : paletteText(this);
}

// Called when the fraction, or whether the bar is shown, changes. A sweep already running is not
// started again, which would throw the stretch back to the left edge.
void TaskRowBar::updateMotion()
{
    if (!m_fraction && isVisible() && !reducedMotion()) {
        if (!m_sweep->isRunning()) {
            m_sweep->jumpTo(0);
            m_sweep->animateTo(1);
        }
    } else if (m_sweep->isRunning()) {
        // Jumps to the value it already has, so the stretch does not leap.
        m_sweep->jumpTo(m_sweep->value());
    }
}

void TaskRowBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateMotion();
}

void TaskRowBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // isVisible() is already false when a hidden widget gets this event, so the sweep is not kept
    // going for a bar nobody sees. The next show starts it from 0.
    updateMotion();
}

void TaskRowBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF box = rect();
    const double radius = box.height() / 2;
    painter.setBrush(paletteFill(this));
    painter.drawRoundedRect(box, radius, radius);
    painter.setBrush(fillColour());
    if (m_fraction) {
        const double filled = std::clamp(*m_fraction, 0.0, 1.0) * box.width();
        // At 0 the track stands alone, without a sliver of fill.
        if (filled > 0)
            painter.drawRoundedRect(QRectF(0, 0, filled, box.height()), radius, radius);
        return;
    }
    // In a box 200 px wide the stretch is 60 px and its left edge runs from -60 over 70 at half
    // way to 200. It starts and ends just outside the box, so the jump back to 0 is not seen.
    const double stretch = 0.3 * box.width();
    const double left = m_sweep->value() * (box.width() + stretch) - stretch;
    painter.drawRoundedRect(QRectF(left, 0, stretch, box.height()).intersected(box), radius, radius);
}

// Meant for a task that is no longer active; a running one would come out as done or troubled. The
// state goes first, so a failed task with trouble is still marked as failed.
TaskEndMark taskEndMark(const TaskRecord &task)
{
    if (task.state == ETaskState::failed)
        return TaskEndMark::failed;
    if (task.state == ETaskState::stopped)
        return TaskEndMark::stopped;
    return taskHasTrouble(task) ? TaskEndMark::troubled : TaskEndMark::done;
}

AppIcon taskEndIcon(TaskEndMark mark)
{
    switch (mark) {
    case TaskEndMark::failed:
        return AppIcon::alertCircle;
    case TaskEndMark::stopped:
        return AppIcon::stop;
    case TaskEndMark::troubled:
        return AppIcon::alertTriangle;
    case TaskEndMark::done:
        return AppIcon::check;
    }
    return AppIcon::check;
}

TaskRow::TaskRow(const TaskRecord &task, std::function<void(const QString &)> stop, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("taskRow/") + task.id);
    // The icon is drawn by the row; it comes in when the store has read it.
    connect(&app_images::AppIconStore::instance(), &app_images::AppIconStore::iconReady, this,
            [this](const QUrl &address) {
                if (!m_task.appIcon.isEmpty() && address == QUrl(m_task.appIcon))
                    update();
            });
    // The fixed vertical policy holds the row to the height of sizeHint(), so spare height goes to
    // other widgets in the list.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTask(task, std::move(stop));
}

// Takes the new record and derives everything shown from it. Two functions cannot be compared, so
// the early return looks at whether there is a stop function, not at which one. The first call
// always goes through, as m_hasTask is still false.
void TaskRow::setTask(const TaskRecord &task, std::function<void(const QString &)> stop)
{
    // The list hands every row its task on each change: a row whose task did not change
    // is left alone, so a running task's progress repaints its row only.
    if (m_hasTask && task == m_task && bool(stop) == bool(m_stop))
        return;
    m_hasTask = true;
    m_task = task;
    m_stop = std::move(stop);
    const texts::Translations &texts = texts::currentTranslations();
    m_title = taskDetailLine(task, texts, [&texts](const QString &code) { return marketCountryName(texts, code); });
    m_details = detailsOf(task);
    // The kept shapes hold lines of the old texts, so they go together with the widths; -1 means
    // not measured yet.
    m_shapes.clear();
    m_titleAdvance = -1;
    if (m_stop && !m_stopButton) {
        const auto &texts = texts::currentTranslations();
        PillButtonOptions options;
        options.padding = QMarginsF(10, 4, 10, 4);
        options.hint = texts.tasks().stopHint();
        m_stopButton = new PillButton(
            texts.common().stop(),
            [this] {
                // Reads the members at the time of the click, so a kept button stops the task the
                // row holds then, through its latest function.
                if (m_stop)
                    m_stop(m_task.id);
            },
            options, this);
        m_stopButton->setObjectName(QStringLiteral("stopTask"));
        m_stopButton->show();
    } else if (!m_stop && m_stopButton) {
        // A stopped task's row loses its button; focus on it goes to the list.
        m_stopButton->hide();
        // The button lives on until control is back in the event loop, so a setTask() reached from
        // its own click does not destroy it midway. Clearing the pointer makes trailingWidth()
        // count the time and mark from now on.
        m_stopButton->deleteLater();
        m_stopButton = nullptr;
    }
    // Only a running task has a bar; the rows of finished ones make none.
    const bool running = task.state == ETaskState::running;
    if (running && !m_bar)
        m_bar = new TaskRowBar(this);
    if (m_bar) {
        m_bar->setVisible(running);
        m_bar->setColourRole(task.retryAfter.has_value());
        // A task waiting to retry gets 0.0 and not an empty value: an empty one would start the
        // sweep, while 0.0 leaves the bare track.
        m_bar->setFraction(task.retryAfter ? std::optional<double>(0.0) : progressFraction(task));
    }
    setAccessibleName(titleText());
    setAccessibleDescription(m_details);
    // The number of lines or the bar may have changed the height, so the parent must ask for the
    // size again.
    updateGeometry();
    // A row not laid out yet is shaped by its first resize, at the width it gets.
    if (testAttribute(Qt::WA_WState_Visible))
        layOut();
    update();
}

QColor TaskRow::detailColour() const
{
    return taskHasTrouble(m_task) ? paletteScoreMid(this) : paletteTextSecondary(this);
}

QString TaskRow::endTimeText() const
{
    // An empty text means that no time is drawn; the mark is drawn without it.
    if (m_task.isActive() || !m_task.endedAt)
        return {};
    return m_task.endedAt->toLocalTime().toString(QStringLiteral("HH:mm"));
}

std::optional<TaskEndMark> TaskRow::endMark() const
{
    if (m_task.isActive())
        return std::nullopt;
    return taskEndMark(m_task);
}

QColor TaskRow::endMarkColour() const
{
    switch (taskEndMark(m_task)) {
    case TaskEndMark::failed:
        return paletteScoreLow(this);
    case TaskEndMark::stopped:
        return paletteMuted(this);
    case TaskEndMark::troubled:
        return paletteScoreMid(this);
    case TaskEndMark::done:
        return paletteScoreHigh(this);
    }
    return paletteScoreHigh(this);
}

QRect TaskRow::endMarkRect() const
{
    // In a row 540 px wide the mark's left edge is at 540 - 8 - 18 = 514. It is centred on the
    // icon's height, not on the row's, so it stays level with the icon when the text wraps.
    return QRect(width() - sidePadding - markSide, topPadding + (iconSide - markSide) / 2, markSide, markSide);
}

// The room kept at the right of the text. Wrapping, painting and the bar all use it, so the text
// cannot run under the button or the mark. A finished row without an end time keeps the same room,
// and its text lines up with the others.
int TaskRow::trailingWidth() const
{
    if (m_stopButton)
        return m_stopButton->sizeHint().width() + trailingGap;
    // Tabular digits: every end time is as wide as this one.
    static const int time = QFontMetrics(detailFont()).horizontalAdvance(QStringLiteral("00:00"));
    return time + timeGap + markSide + trailingGap;
}

// The result is a reference into m_shapes: it holds until the next call with a new width or the
// next setTask(), so callers use it at once and do not keep it.
const TaskRow::Shape &TaskRow::shapeAt(int width) const
{
    for (const Shape &known : m_shapes)
        if (known.width == width)
            return known;
    // A layout asks at a few widths (the dialog's first layout, with and without the
    // scroll bar); the last six stay.
    if (m_shapes.size() == 6)
        m_shapes.removeFirst();
    m_shapes.append(Shape());
    Shape &shape = m_shapes.last();
    shape.width = width;
    // paintEvent() works out the same width; the two must change together, or lines wrapped for
    // one width would be drawn in another. The floor of 40 px keeps the width positive in a very
    // narrow row.
    const int textWidth = std::max(40, width - textLeft - trailingWidth() - sidePadding);
    // Each text is measured once per task; only a text wider than the room is wrapped.
    if (m_titleAdvance < 0) {
        // Texts of 400 characters or more are not measured here. INT_MAX counts as wider than any
        // room and sends them to elidedLines().
        m_titleAdvance = m_title.size() < 400 ? QFontMetrics(titleFont()).horizontalAdvance(m_title) : INT_MAX;
        m_detailAdvance = m_details.size() < 400 ? QFontMetrics(detailFont()).horizontalAdvance(m_details) : INT_MAX;
    }
    // A line break in the text forces the wrapping even when the advance would fit, since one
    // drawn line cannot show it.
    shape.title = m_titleAdvance <= textWidth && !m_title.contains(QLatin1Char('\n'))
        ? QStringList{m_title}
        : elidedLines(m_title, titleFont(), textWidth, titleLines, m_titleAdvance);
    shape.details = m_detailAdvance <= textWidth && !m_details.contains(QLatin1Char('\n'))
        ? QStringList{m_details}
        : elidedLines(m_details, detailFont(), textWidth, detailLines, m_detailAdvance);
    const int titleHeight = int(shape.title.size()) * QFontMetrics(titleFont()).lineSpacing();
    const int detailHeight = int(shape.details.size()) * QFontMetrics(detailFont()).lineSpacing();
    // Two title lines of 17 px and one detail line of 15 px make 34 + 3 + 15 = 52, and with both
    // paddings a row of 72 px, as long as the icon is not taller than the text.
    int text = titleHeight + titleGap + detailHeight;
    if (m_task.state == ETaskState::running)
        text += barGap + TaskRowBar::barHeight;
    shape.height = 2 * topPadding + std::max(iconSide, text);
    return shape;
}

int TaskRow::heightForWidth(int width) const
{
    return shapeAt(width).height;
}

QSize TaskRow::sizeHint() const
{
    // The width of the list's rows, whatever the row has before its first layout: a
    // hint at a row's first small width would wrap every text for nothing.
    constexpr int listRowWidth = 540;
    return QSize(listRowWidth, heightForWidth(listRowWidth));
}

// Copies the lines for paintEvent() and places the button and bar. It has to run after each change
// of width or task, since painting does not wrap anything itself.
void TaskRow::layOut()
{
    const Shape &shape = shapeAt(width());
    m_titleShown = shape.title;
    m_detailShown = shape.details;
    if (m_stopButton) {
        const QSize button = m_stopButton->sizeHint();
        m_stopButton->setGeometry(width() - sidePadding - button.width(), topPadding + (iconSide - button.height()) / 2,
                                  button.width(), button.height());
    }
    if (m_bar && m_task.state == ETaskState::running) {
        // Counted from the shape's height and not from the widget's, which can still be the old
        // one right after setTask().
        const int top = shape.height - topPadding - TaskRowBar::barHeight;
        const int right = width() - trailingWidth() - sidePadding;
        // Ends where the text's room ends; in a row too narrow for that the width becomes 0
        // instead of negative.
        m_bar->setGeometry(textLeft, top, std::max(0, right - textLeft), TaskRowBar::barHeight);
    }
}

void TaskRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void TaskRow::changeEvent(QEvent *event)
{
    // Colours are looked up while painting, so a new palette needs a repaint but no new layout.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void TaskRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Without an address, or before the store has the picture, the icon is empty and painting goes
    // on; iconReady repaints the row later.
    const std::optional<QImage> icon =
        m_task.appIcon.isEmpty() ? std::nullopt : app_images::AppIconStore::instance().iconFor(QUrl(m_task.appIcon));
    app_images::paintAppIcon(painter, QRectF(sidePadding, topPadding, iconSide, iconSide), icon, this);
    const int textWidth = std::max(40, width() - textLeft - trailingWidth() - sidePadding);
    int y = topPadding;
    // Names are drawn as plain text: whatever they hold never becomes markup.
    painter.setFont(titleFont());
    painter.setPen(paletteText(this));
    const int titleLine = painter.fontMetrics().lineSpacing();
    for (const QString &line : std::as_const(m_titleShown)) {
        painter.drawText(QRect(textLeft, y, textWidth, titleLine), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += titleLine;
    }
    y += titleGap;
    painter.setFont(detailFont());
    painter.setPen(detailColour());
    const int detailLine = painter.fontMetrics().lineSpacing();
    for (const QString &line : std::as_const(m_detailShown)) {
        painter.drawText(QRect(textLeft, y, textWidth, detailLine), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += detailLine;
    }
    // An active row ends here, as the time and the mark belong to ended tasks.
    if (m_task.isActive())
        return;
    const QRect mark = endMarkRect();
    const QString time = endTimeText();
    if (!time.isEmpty()) {
        painter.setPen(paletteTextSecondary(this));
        // Measured in the detail font, still set from the lines above and the one trailingWidth()
        // measures with. With the mark at 514 and a time 30 px wide, the text spans 478 to 508, 6
        // px before the mark.
        const int timeWidth = painter.fontMetrics().horizontalAdvance(time);
        painter.drawText(QRect(mark.left() - timeGap - timeWidth, mark.top(), timeWidth, mark.height()),
                         Qt::AlignRight | Qt::AlignVCenter, time);
    }
    paintIcon(painter, taskEndIcon(taskEndMark(m_task)), mark, endMarkColour());
}

} // namespace quorvel
