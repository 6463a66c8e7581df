/*
 * Shows a one-line banner for the keyword work now running, and placeholder bars for a page still
 * waiting. The strip watches two shared values, either of which may be absent, and a change of one
 * runs a rebuild that reads both again. The rebuild decides whether the strip shows, sets its text
 * and replaces the stop button, which acts on the first task of the list.
 */
#include "app/ui/keywords/keyword_task_strip.h"

#include "app/core/tasks/task_lines.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/marks/placeholders.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int stopRoomHeight = 28;

// A placeholder bar that asks for its width and may be given less.
class WaitingBar : public SkeletonBar
{
public:
    WaitingBar(int width, int height, QWidget *parent) : SkeletonBar(width, height, parent), m_wanted(width, height)
    {
        // Any width from 0 to the wanted one is allowed, so a narrow page squeezes the bars
        // instead of growing wider.
        setMinimumWidth(0);
        setMaximumWidth(width);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return m_wanted; }
    QSize minimumSizeHint() const override { return QSize(0, m_wanted.height()); }

private:
    QSize m_wanted;
};
} // namespace

// Describes the first task and counts the others: three tasks give its detail, its title and a
// count of 2. With no tasks the strip shows only while meanings run, hence that text.
QString keywordTaskLine(const QList<TaskRecord> &tasks)
{
    const auto &texts = texts::currentTranslations();
    if (tasks.isEmpty())
        return texts.keywords().banner().meanings();
    const TaskRecord &current = tasks.front();
    QStringList parts{taskDetailLine(current), taskTitleLine(current)};
    if (tasks.size() >= 2)
        parts << texts.keywords().ai().more({qint64(tasks.size() - 1)});
    // Either line may be empty; dropping it keeps a separator from standing beside nothing.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

KeywordTaskStrip::KeywordTaskStrip(KeywordTaskInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_row(new QHBoxLayout(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row->setContentsMargins(12, 6, 8, 6);
    m_row->setSpacing(0);
    auto *ring = new BusySpinner(12, this);
    ring->setColourRole(&paletteViolet);
    ring->setObjectName(QStringLiteral("ring"));
    m_row->addWidget(ring, 0, Qt::AlignVCenter);
    m_row->addSpacing(10);
    m_text = new LineLabel(
        QString(), 12.5, 500, [](const QWidget *w) { return paletteText(w); }, this);
    m_text->setObjectName(QStringLiteral("line"));
    // Ignored keeps a long text from widening the strip; the stretch of 1 gives the label the room
    // left over.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_row->addWidget(m_text, 1);
    if (m_inputs.keywordTasks)
        m_tasksWatch = watchSharedValue(*m_inputs.keywordTasks, this, [this](const QList<TaskRecord> &) { rebuild(); });
    if (m_inputs.meaningsRunning)
        m_meaningsWatch = watchSharedValue(*m_inputs.meaningsRunning, this, [this](bool) { rebuild(); });
    rebuild();
}

QString KeywordTaskStrip::text() const
{
    return m_text->text();
}

void KeywordTaskStrip::rebuild()
{
    const QList<TaskRecord> tasks = m_inputs.keywordTasks ? m_inputs.keywordTasks->value() : QList<TaskRecord>();
    const bool meanings = m_inputs.meaningsRunning && m_inputs.meaningsRunning->value();
    m_shown = !tasks.isEmpty() || meanings;
    setVisible(m_shown);
    // The old text and button stay while hidden; the next rebuild that shows the strip replaces
    // them.
    if (!m_shown)
        return;
    m_text->setText(keywordTaskLine(tasks));
    for (QWidget *old : {static_cast<QWidget *>(m_stop), m_stopRoom})
        if (old) {
            m_row->removeWidget(old);
            old->hide();
            // Not deleted at once: a click on the stop button can itself change the task list and
            // lead here while the button is still handling that click.
            old->deleteLater();
        }
    m_stop = nullptr;
    m_stopRoom = nullptr;
    if (!tasks.isEmpty()) {
        // Copied into the button's handler with the callback, so a click stops the task the button
        // was made for. Without a callback the click does nothing.
        const QString id = tasks.front().id;
        const auto stop = m_inputs.stopTask;
        PagePillLook look;
        look.expandMark = false;
        look.bare = true;
        m_stop = new PagePill(
            texts::currentTranslations().common().stop(), look,
            [stop, id] {
                if (stop)
                    stop(id);
            },
            this);
        m_stop->setObjectName(QStringLiteral("stop"));
        m_row->addSpacing(0);
        m_row->addWidget(m_stop, 0, Qt::AlignVCenter);
        m_row->setSpacing(0);
    } else {
        // The banner keeps its height without the button.
        m_stopRoom = new QWidget(this);
        m_stopRoom->setFixedSize(1, stopRoomHeight);
        m_row->addWidget(m_stopRoom);
    }
    updateGeometry();
}

// At least 28 + 12 = 40 px high when shown, the 12 being the row's top and bottom margins of 6
// each.
QSize KeywordTaskStrip::sizeHint() const
{
    if (!m_shown)
        return QSize(0, 0);
    return QSize(QWidget::sizeHint().width(), std::max(QWidget::sizeHint().height(), stopRoomHeight + 12));
}

void KeywordTaskStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = paletteViolet(this);
    tint.setAlphaF(0.08);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

// The bars and the gap of 8 want 250 + 240 + 8 + 290 = 788 px. On a wider page the stretch after
// the first bar takes the rest; on a narrower one the bars shrink.
KeywordPageWaiting::KeywordPageWaiting(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bars = new QHBoxLayout;
    bars->setSpacing(0);
    const auto bar = [this](int width, const char *name) {
        auto *skeleton = new WaitingBar(width, 32, this);
        skeleton->setObjectName(QLatin1String(name));
        return skeleton;
    };
    bars->addWidget(bar(250, "firstBar"));
    bars->addStretch(1);
    bars->addWidget(bar(240, "secondBar"));
    bars->addSpacing(8);
    bars->addWidget(bar(290, "thirdBar"));
    column->addLayout(bars);
    column->addSpacing(46);
    auto *table = new TableSkeleton(this);
    table->setObjectName(QStringLiteral("table"));
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(table, 1);
    column->addSpacing(48);
}

} // namespace quorvel
