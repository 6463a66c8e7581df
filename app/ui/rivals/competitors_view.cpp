/*
 * Switches one scroll area between a table of rivals and a note for when there are none. Changes
 * to the shown rows or the rivals lead to refresh, which picks the content from the workspace's
 * current state. The scroll area owns what it shows and deletes it when given another widget, so
 * the pointer to the outgoing one is nulled before each switch.
 */
#include "app/ui/rivals/competitors_view.h"

#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/rivals/no_rivals_note.h"
#include "app/ui/rivals/rival_rank_table.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

CompetitorsView::CompetitorsView(WorkspaceController &workspace, std::function<void(const AppCard &)> follow,
                                 std::function<void()> findApp, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_follow(std::move(follow))
    , m_findApp(std::move(findApp))
{
    setObjectName(QStringLiteral("competitorsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scroll);
    connect(&workspace.keywords(), &KeywordWorkspace::shownRowsChanged, this, &CompetitorsView::refresh);
    connect(&workspace.rivals, &SharedValueBase::changed, this, &CompetitorsView::refresh);
    // The signals report only later changes, so the first content is filled in here, once the
    // scroll area exists.
    refresh();
}

void CompetitorsView::refresh()
{
    const std::vector<KeywordStanding> rivals = m_workspace.rivalsByStanding();
    if (rivals.empty()) {
        m_table = nullptr;
        const auto &app = m_workspace.openApp.value();
        const auto &texts = texts::currentTranslations().keywords().rivals();
        // Built anew on each refresh without rivals, so the suggestions follow the open app and
        // the visible rows; without an open app there are none.
        m_note = new NoRivalsNote(texts.emptyNote(), texts.emptyNoteSuggested(),
                                  app ? rivalSuggestions(*app, m_workspace.visibleKeywordRows(), {})
                                      : std::vector<TopRival>{},
                                  m_follow, m_findApp);
        m_scroll->setWidget(m_note);
        return;
    }
    // An existing table stays in place and only gets new rivals and rows.
    if (!m_table) {
        m_note = nullptr;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        m_table = new RivalRankTable(m_workspace, labelWidth, content);
        column->addWidget(m_table);
        // The stretch takes the spare height, as the scroll area resizes its content to fill the
        // view.
        column->addStretch(1);
        m_scroll->setWidget(content);
    }
    m_table->setRivals(rivals);
    m_table->setRows(m_workspace.keywords().shownRows().copied());
}

} // namespace quorvel
