#pragma once
// The pill that shows the column the keyword rows are ordered by, with its direction, and
// opens the menu of the columns to order by and the starred-first switch. It keeps no
// state: it reads and sets the workspace's order.
#include "app/keywords/table/keyword_row_order.h"
#include "app/ui/keywords/keyword_page_facts.h"
#include "app/ui/keywords/page_pill.h"

namespace quorvel {

class KeywordWorkspace;

// The columns the menu offers, in order.
std::vector<KeywordColumn> keywordSortChoices(bool allMarkets, bool isIdea);
// The text that names a sort column.
QString keywordSortLabel(const KeywordWorkspace &workspace, KeywordColumn column, const KeywordPageFacts &facts);
// The menu's lines: a first ticked line for a column the choices leave out, the choices,
// and the starred-first switch after a divider.
QList<MenuEntry> keywordSortEntries(const KeywordWorkspace &workspace, const KeywordPageFacts &facts);
inline const QString favoritesFirstValue = QStringLiteral("favoritesFirst");

class KeywordSortMenu : public QWidget
{
    Q_OBJECT
public:
    KeywordSortMenu(KeywordWorkspace &workspace, KeywordPageFacts facts, QWidget *parent = nullptr);

    PagePill *pill() const { return m_pill; }
    void rebuild();

private:
    void choose(const QVariant &value);

    KeywordWorkspace &m_workspace;
    KeywordPageFacts m_facts;
    PagePill *m_pill = nullptr;
};

} // namespace quorvel
