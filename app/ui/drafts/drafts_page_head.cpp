/*
 * Builds the row at the top of the drafts page once and then changes it in place. A new state
 * first goes through a pure function that decides which controls are offered and which of them
 * wait, and setState applies that decision to the widgets. The constructor ends by applying an
 * empty state, so the first display takes the same path as later ones. Clicks run the callbacks
 * kept in m_actions for as long as the head lives.
 */
#include "app/ui/drafts/drafts_page_head.h"

#include "app/core/tasks/task_lines.h"
#include "app/keywords/workspace/workspace_tabs.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/palette.h"
#include "app/ui/drafts/variant_card_labels.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/marks/task_progress_row.h"
#include "app/ui/workspace/workspace_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

const texts::DraftsTexts &draftsTexts()
{
    return texts::currentTranslations().drafts();
}

PagePillLook buttonLook(std::optional<AppIcon> icon, bool filled)
{
    PagePillLook look;
    look.icon = icon;
    look.expandMark = false;
    look.filled = filled;
    return look;
}

} // namespace

// Reads nothing but the state, so the choice of controls can be worked out without a widget. With
// a draft, several languages and a running task, only taskRow is set and the three buttons are
// off. Once the task is gone, all three are offered. The two wait flags do not depend on the task,
// because the export button stays visible beside the task row and still has to follow othersWait.
DraftsHeadControls draftsHeadControls(const DraftsPageHeadState &state)
{
    DraftsHeadControls controls;
    controls.taskRow = state.task.has_value();
    controls.write = !controls.taskRow;
    controls.more = !controls.taskRow && state.hasDraft;
    controls.allLanguages = !controls.taskRow && state.severalLanguages;
    // A draft that failed to read blocks writing and adding a variant, but leaves the other
    // languages and the export usable. With readFailed set and reading false, writeWaits is true
    // and othersWait is false.
    controls.writeWaits = state.reading || state.readFailed;
    controls.othersWait = state.reading;
    return controls;
}

DraftsPageHead::DraftsPageHead(DraftsPageHeadActions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("draftsHead"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("draftsTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(22);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    titleRow->addWidget(m_title);
    m_beta = new TagBadge(QStringLiteral("beta"), std::nullopt, this);
    m_beta->setObjectName(QStringLiteral("draftsBeta"));
    m_beta->setToolTip(draftsTexts().betaNote());
    titleRow->addWidget(m_beta);
    titleRow->addStretch(1);
    left->addLayout(titleRow);
    // The line holds a flag (a colour glyph, decoded each time it is shaped): its sizes
    // for a text and width are measured once, not again on each open.
    m_line = cardLabel(QString(), {.colour = {}, .pixelSize = 13, .sharesMeasures = true}, this);
    m_line->setObjectName(QStringLiteral("draftsHeadLine"));
    m_line->setForegroundRole(QPalette::PlaceholderText);
    left->addWidget(m_line);
    row->addLayout(left, 1);

    // The returned lambda keeps a reference to the function, not a copy, so the argument must be a
    // member of m_actions. A temporary passed here would be gone by the time of the click. An
    // empty function makes the click do nothing.
    const auto run = [](const std::function<void()> &action) {
        return [&action] {
            if (action)
                action();
        };
    };
    m_write = new PagePill(draftsTexts().write(), buttonLook(AppIcon::sparkle, true), run(m_actions.write), this);
    m_write->setObjectName(QStringLiteral("draftsWrite"));
    m_more = new PagePill(draftsTexts().more(), buttonLook(AppIcon::plus, false), run(m_actions.more), this);
    m_more->setObjectName(QStringLiteral("draftsMore"));
    m_allLanguages =
        new PagePill(draftsTexts().allLanguages(), buttonLook(std::nullopt, false), run(m_actions.allLanguages), this);
    m_allLanguages->setObjectName(QStringLiteral("draftsAllLanguages"));
    m_export =
        new PagePill(draftsTexts().export_(), buttonLook(AppIcon::upload, false), run(m_actions.exportChosen), this);
    m_export->setObjectName(QStringLiteral("draftsExport"));
    if (!m_actions.exportChosen) {
        m_export->setEnabled(false);
        m_export->setToolTip(draftsTexts().exportMissing());
    }
    for (QWidget *button : std::initializer_list<QWidget *>{m_write, m_more, m_allLanguages})
        row->addWidget(button, 0, Qt::AlignTop);
    // Added last: setState inserts the task row at the index of this button, which puts the row to
    // its left.
    row->addWidget(m_export, 0, Qt::AlignTop);
    // An empty state equals the default m_state, so it is m_built being false that lets this first
    // call through.
    setState({});
}

void DraftsPageHead::setState(const DraftsPageHeadState &state)
{
    // m_built tells the first call from a repeat. Without it the constructor's call would return
    // here and leave the title unset and the buttons as they were made.
    if (m_built && state == m_state)
        return;
    m_built = true;
    m_state = state;
    m_title->setText(workspaceTabLabel(EWorkspaceTab::drafts, state.isIdea));
    // An unchanged line is not set again, so a change that concerns only the buttons or the task
    // leaves this label alone.
    if (m_line->text() != state.line)
        m_line->setText(state.line);
    const DraftsHeadControls controls = draftsHeadControls(state);
    const QString writeText = state.hasDraft ? draftsTexts().writeAgain() : draftsTexts().write();
    // The label and the look are set together, so the current look is handed back to keep the icon
    // and the fill when only the words change.
    if (m_write->label() != writeText)
        m_write->setLabelAndLook(writeText, m_write->look());
    m_write->setVisible(controls.write);
    m_more->setVisible(controls.more);
    m_allLanguages->setVisible(controls.allLanguages);
    m_write->setEnabled(!controls.writeWaits);
    m_more->setEnabled(!controls.writeWaits);
    m_allLanguages->setEnabled(!controls.othersWait);
    // Without an export dialog the button stays disabled, saying why.
    m_export->setEnabled(m_actions.exportChosen && !controls.othersWait);

    // The old row has to go, and the pointer be cleared, before the next block decides whether to
    // make one. If task "a" gives way to task "b", the row of "a" is deleted here and a new one is
    // made below. If "a" only gets another title, the row stays and just its label changes. With
    // no row yet, the delete acts on null and does nothing.
    if (!controls.taskRow || state.task->id != m_taskRowId) {
        delete m_taskRow;
        m_taskRow = nullptr;
        m_taskRowId.clear();
    }
    if (controls.taskRow) {
        const QString label = taskTitleLine(*state.task);
        if (!m_taskRow) {
            m_taskRow = new TaskProgressRow(
                label, {}, std::nullopt, std::nullopt, texts::currentTranslations().tasks().stopHint(),
                [this] {
                    if (m_actions.stop)
                        m_actions.stop();
                },
                this);
            m_taskRow->setObjectName(QStringLiteral("draftsTaskRow"));
            m_taskRow->setMinimumWidth(260);
            // Remembers whose row this is, for the comparison at the next state. It is set only
            // when a row is made, since a row that is kept already belongs to the same id.
            m_taskRowId = state.task->id;
            // In the place of the three buttons, before the export button.
            static_cast<QHBoxLayout *>(layout())->insertWidget(layout()->indexOf(m_export), m_taskRow, 0, Qt::AlignTop);
        } else {
            m_taskRow->setLabel(label);
        }
    }
}

} // namespace quorvel
