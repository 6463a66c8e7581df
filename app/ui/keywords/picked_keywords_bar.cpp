/*
 * Shows how many keywords are picked and a button for each action they allow. Changed picks,
 * changed shown rows and changed scan tasks all lead to rebuild(), which reads the rows again,
 * chooses between labelled and icon-only buttons and replaces them all. A resize rebuilds only
 * when that choice would turn out differently. m_actions and m_buttons run in parallel: the same
 * index means the same action.
 */
#include "app/ui/keywords/picked_keywords_bar.h"

#include "app/core/tasks/task_lines.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/keywords/task_state_icon.h"
#include "app/ui/marks/hover_hint.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quorvel {

namespace {
constexpr double fixedRoom = 220;
constexpr double roomPerAction = 48;

// The scan's mark where a scan covers the picks: not clickable, the task's line as hint.
class CoveredScanButton : public QWidget
{
public:
    CoveredScanButton(const TaskRecord &task, const QString &label, bool wide, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(wide ? 8 : 0, 0, wide ? 8 : 0, 0);
        row->setSpacing(6);
        auto *mark = new TaskStateIcon(task, this);
        mark->setObjectName(QStringLiteral("taskMark"));
        row->addWidget(mark, 0, Qt::AlignCenter);
        if (wide)
            row->addWidget(new LineLabel(
                label, 13, 600, [](const QWidget *w) { return paletteText(w); }, this));
        // Takes the 32 px that the icon-only buttons ask for; the wide form gets its size from the
        // layout.
        if (!wide)
            setFixedSize(32, 32);
        new HoverHint(this, taskTitleLine(task));
    }
};
} // namespace

// Star and unstar share one icon; buildAction() tells them apart by giving unstar the star colour.
AppIcon keywordRowActionIcon(KeywordRowAction action)
{
    switch (action) {
    case KeywordRowAction::star:
        return AppIcon::starOutline;
    case KeywordRowAction::unstar:
        return AppIcon::starOutline;
    case KeywordRowAction::hide:
        return AppIcon::hidden;
    case KeywordRowAction::unhide:
        return AppIcon::eye;
    case KeywordRowAction::scan:
        return AppIcon::refresh;
    case KeywordRowAction::bring:
        return AppIcon::language;
    case KeywordRowAction::addTo:
        return AppIcon::moveToFolder;
    case KeywordRowAction::copyPhrases:
        return AppIcon::copy;
    case KeywordRowAction::copyTable:
        return AppIcon::table;
    case KeywordRowAction::export_:
        return AppIcon::download;
    case KeywordRowAction::delete_:
        return AppIcon::remove;
    }
    return AppIcon::close;
}

// Three labels of 60, 80 and 100 need 220 + 240 + 3 * 48 = 604, so a bar 604 wide still shows them
// and one of 603 falls back to icons.
bool pickedBarFitsLabels(const QList<double> &labelWidths, double width)
{
    double needed = fixedRoom;
    for (double labelWidth : labelWidths)
        needed += labelWidth + roomPerAction;
    return needed <= width;
}

// The workspace is kept by reference and must outlive the bar.
PickedKeywordsBar::PickedKeywordsBar(KeywordWorkspace &workspace, PickedKeywordsInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_inputs(std::move(inputs))
    , m_row(new QHBoxLayout(this))
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_count = new LineLabel(
        QString(), 13, 600, [](const QWidget *w) { return paletteText(w); }, this);
    m_count->setTabular(true);
    m_count->setObjectName(QStringLiteral("pickedCount"));
    m_row->addWidget(m_count);
    m_row->addSpacing(2);
    KeywordWorkspace *ws = &m_workspace;
    m_close = new SquareIconButton(
        AppIcon::close, texts::currentTranslations().keywords().actions().unpick(), [ws] { ws->setPickedRows({}); }, 28,
        std::nullopt, this);
    m_close->setObjectName(QStringLiteral("unpick"));
    m_row->addWidget(m_close);
    // rebuild() appends the action buttons after this stretch, which holds them at the right end
    // while the count and the close button stay at the left.
    m_row->addStretch(1);
    connect(&workspace, &KeywordWorkspace::pickedRowsChanged, this, &PickedKeywordsBar::rebuild);
    connect(&workspace, &KeywordWorkspace::shownRowsChanged, this, &PickedKeywordsBar::rebuild);
    // Following the tasks lets the scan button turn into the running task's mark and back. Without
    // a task list the scan button stays an ordinary one.
    if (m_inputs.scanTasks)
        m_taskWatch = watchSharedValue(*m_inputs.scanTasks, this, [this](const QList<TaskRecord> &) { rebuild(); });
    rebuild();
}

// Goes through the shown rows, so the result has the table's order and leaves out picks that are
// not shown: picks c, a, x over the rows a, b, c give a, c. The count and the actions use this
// list too.
std::vector<KeywordRow> PickedKeywordsBar::pickedRows() const
{
    const QStringList &picked = m_workspace.pickedRows();
    std::vector<KeywordRow> rows;
    for (const KeywordRow &row : m_workspace.shownRows())
        if (picked.contains(row.keyword.uid))
            rows.push_back(row);
    return rows;
}

QString PickedKeywordsBar::countText() const
{
    return m_count->text();
}

// Null when the action is not offered now. The next rebuild() replaces the button, so the pointer
// should not be kept.
QWidget *PickedKeywordsBar::actionButton(KeywordRowAction action) const
{
    const int index = int(m_actions.indexOf(action));
    return index < 0 ? nullptr : m_buttons.value(index);
}

QWidget *PickedKeywordsBar::buildAction(KeywordRowAction action, const std::vector<KeywordRow> &rows)
{
    const QString label = keywordRowActionLabel(action);
    // When a task already covers the rows, its mark takes the button's place, so the same scan
    // cannot be started again from here.
    if (action == KeywordRowAction::scan && m_inputs.scanTasks)
        if (const std::optional<TaskRecord> task = scanTaskCoveringRows(rows, m_inputs.scanTasks->value()))
            return new CoveredScanButton(*task, label, m_wide, this);
    const auto run = m_inputs.runAction;
    // The handler and the rows are copied into the click, so it acts on the rows as they were when
    // the button was built and reads nothing from the bar. Without a handler the click does
    // nothing.
    auto click = [run, action, rows] {
        if (run)
            run(action, rows);
    };
    const std::optional<QColor> star =
        action == KeywordRowAction::unstar ? std::optional<QColor>(paletteStar(this)) : std::nullopt;
    if (!m_wide)
        return new SquareIconButton(keywordRowActionIcon(action), label, click, 32, star, this);
    PagePillLook look;
    look.icon = keywordRowActionIcon(action);
    look.iconSide = 16;
    look.iconColour = star.value_or(paletteTextSecondary(this));
    look.expandMark = false;
    look.bare = true;
    // Raised from the pill's default of 220, since the bar has already measured the full labels
    // when it chose the wide form.
    look.greatestLabelWidth = 400;
    return new PagePill(label, look, click, this);
}

void PickedKeywordsBar::rebuild()
{
    const std::vector<KeywordRow> rows = pickedRows();
    m_count->setText(texts::currentTranslations().keywords().actions().picked({qint64(rows.size())}));
    for (QWidget *button : std::as_const(m_buttons)) {
        m_row->removeWidget(button);
        // A rebuild can start from inside a button's own click, so the button is destroyed later,
        // not at once. Until then it has to be hidden, or it would stay visible over the new ones.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    m_actions = keywordRowActionsFor(rows, m_inputs.canBring);
    QList<double> widths;
    // The same size and weight as the pill's label and the covered scan's label; with another font
    // the measured widths would not match what is drawn.
    const LogicalFont font(13, 600);
    for (KeywordRowAction action : std::as_const(m_actions))
        widths << font.horizontalAdvance(keywordRowActionLabel(action), this);
    // Must be settled before the loop below, as buildAction() reads m_wide to choose the kind of
    // button.
    m_wide = pickedBarFitsLabels(widths, width());
    for (KeywordRowAction action : std::as_const(m_actions)) {
        QWidget *button = buildAction(action, rows);
        // The name carries the enumerator's number, so reordering the actions changes it.
        button->setObjectName(QStringLiteral("action:") + QString::number(int(action)));
        m_row->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    }
}

void PickedKeywordsBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QList<double> widths;
    const LogicalFont font(13, 600);
    for (KeywordRowAction action : std::as_const(m_actions))
        widths << font.horizontalAdvance(keywordRowActionLabel(action), this);
    // Rebuilds only when the width crosses the limit, not at every step of a resize.
    if (pickedBarFitsLabels(widths, width()) != m_wide)
        rebuild();
}

void PickedKeywordsBar::paintEvent(QPaintEvent *)
{
    // The glass look draws the bar on the page's glass; the plain look on its plain fill.
    if (themeLookOf(this))
        return;
    QPainter painter(this);
    painter.fillRect(rect(), paletteFill(this));
}

} // namespace quorvel
