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
#include "app/ui/tasks/elided_lines.h"
#include "app/ui/tasks/task_sections.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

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

QFont titleFont()
{
    return LogicalFont(13, 600).font();
}

// Digits of equal width, so a moving count does not shake the line.
QFont detailFont()
{
    return LogicalFont(12, 400, tabularFontFamily).font();
}

QString detailsOf(const TaskRecord &task)
{
    const texts::Translations &texts = texts::currentTranslations();
    const auto country = [&texts](const QString &code) { return marketCountryName(texts, code); };
    QStringList parts;
    parts << storeLineText(task, texts);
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
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

} // namespace

TaskRowBar::TaskRowBar(QWidget *parent)
    : QWidget(parent)
    , m_sweep(new Animation(std::chrono::milliseconds(1200), CubicCurve::linear(), 0, this))
{
    setFixedHeight(barHeight);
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

void TaskRowBar::updateMotion()
{
    if (!m_fraction && isVisible() && !reducedMotion()) {
        if (!m_sweep->isRunning()) {
            m_sweep->jumpTo(0);
            m_sweep->animateTo(1);
        }
    } else if (m_sweep->isRunning()) {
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
        if (filled > 0)
            painter.drawRoundedRect(QRectF(0, 0, filled, box.height()), radius, radius);
        return;
    }
    const double stretch = 0.3 * box.width();
    const double left = m_sweep->value() * (box.width() + stretch) - stretch;
    painter.drawRoundedRect(QRectF(left, 0, stretch, box.height()).intersected(box), radius, radius);
}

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

TaskRow::TaskRow(const TaskRecord &task, std::function<void(const QString &)> stop, QWidget *parent)
    : QWidget(parent)
    , m_bar(new TaskRowBar(this))
{
    setObjectName(QStringLiteral("taskRow/") + task.id);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTask(task, std::move(stop));
}

void TaskRow::setTask(const TaskRecord &task, std::function<void(const QString &)> stop)
{
    m_task = task;
    m_stop = std::move(stop);
    m_details = detailsOf(task);
    if (!m_icon || m_iconAddress != task.appIcon) {
        delete m_icon;
        m_iconAddress = task.appIcon;
        m_icon = new app_images::AppIcon(task.appIcon.isEmpty() ? std::nullopt : std::optional<QString>(task.appIcon),
                                         iconSide, this);
        m_icon->setGeometry(sidePadding, topPadding, iconSide, iconSide);
        m_icon->show();
    }
    if (m_stop && !m_stopButton) {
        const auto &texts = texts::currentTranslations();
        PillButtonOptions options;
        options.padding = QMarginsF(10, 4, 10, 4);
        options.hint = texts.tasks().stopHint();
        m_stopButton = new PillButton(
            texts.common().stop(),
            [this] {
                if (m_stop)
                    m_stop(m_task.id);
            },
            options, this);
        m_stopButton->setObjectName(QStringLiteral("stopTask"));
        m_stopButton->show();
    } else if (!m_stop && m_stopButton) {
        // A stopped task's row loses its button; focus on it goes to the list.
        m_stopButton->hide();
        m_stopButton->deleteLater();
        m_stopButton = nullptr;
    }
    const bool running = task.state == ETaskState::running;
    m_bar->setVisible(running);
    m_bar->setColourRole(task.retryAfter.has_value());
    m_bar->setFraction(task.retryAfter ? std::optional<double>(0.0) : progressFraction(task));
    setAccessibleName(titleText());
    setAccessibleDescription(m_details);
    updateGeometry();
    layOut();
    update();
}

QString TaskRow::titleText() const
{
    const texts::Translations &texts = texts::currentTranslations();
    return taskDetailLine(m_task, texts, [&texts](const QString &code) { return marketCountryName(texts, code); });
}

QColor TaskRow::detailColour() const
{
    return taskHasTrouble(m_task) ? paletteScoreMid(this) : paletteTextSecondary(this);
}

QString TaskRow::endTimeText() const
{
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
    return QRect(width() - sidePadding - markSide, topPadding + (iconSide - markSide) / 2, markSide, markSide);
}

int TaskRow::trailingWidth() const
{
    if (m_stopButton)
        return m_stopButton->sizeHint().width() + trailingGap;
    const int time = QFontMetrics(detailFont()).horizontalAdvance(QStringLiteral("00:00"));
    return time + timeGap + markSide + trailingGap;
}

TaskRow::Shape TaskRow::shapeAt(int width) const
{
    Shape shape;
    const int textWidth = std::max(40, width - textLeft - trailingWidth() - sidePadding);
    shape.title = elidedLines(titleText(), titleFont(), textWidth, titleLines);
    shape.details = elidedLines(m_details, detailFont(), textWidth, detailLines);
    const int titleHeight = int(shape.title.size()) * QFontMetrics(titleFont()).lineSpacing();
    const int detailHeight = int(shape.details.size()) * QFontMetrics(detailFont()).lineSpacing();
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
    const int w = width() > 0 ? width() : 540;
    return QSize(w, heightForWidth(w));
}

void TaskRow::layOut()
{
    const Shape shape = shapeAt(width());
    m_titleShown = shape.title;
    m_detailShown = shape.details;
    if (m_stopButton) {
        const QSize button = m_stopButton->sizeHint();
        m_stopButton->setGeometry(width() - sidePadding - button.width(), topPadding + (iconSide - button.height()) / 2,
                                  button.width(), button.height());
    }
    if (m_task.state == ETaskState::running) {
        const int top = shape.height - topPadding - TaskRowBar::barHeight;
        const int right = width() - trailingWidth() - sidePadding;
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
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void TaskRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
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
    if (m_task.isActive())
        return;
    const QRect mark = endMarkRect();
    const QString time = endTimeText();
    if (!time.isEmpty()) {
        painter.setPen(paletteTextSecondary(this));
        const int timeWidth = painter.fontMetrics().horizontalAdvance(time);
        painter.drawText(QRect(mark.left() - timeGap - timeWidth, mark.top(), timeWidth, mark.height()),
                         Qt::AlignRight | Qt::AlignVCenter, time);
    }
    paintIcon(painter, taskEndIcon(taskEndMark(m_task)), mark, endMarkColour());
}

} // namespace quorvel
