#pragma once
// The filter strip under the keyword toolbar. Open, a row of drop-down pills, one per
// filter, the hidden-keywords pill and the reset button; closed, one removable chip per
// filter that is on, and the reset button. With the strip closed and no filter on it takes
// no space. It keeps no state: every choice goes to the workspace's filters.
#include "app/core/util/reactive_value.h"
#include "app/keywords/table/keyword_filters.h"
#include "app/ui/keywords/keyword_page_facts.h"

#include <QWidget>

namespace quorvel {

class KeywordWorkspace;
class WrapLayout;

QString rankFilterLabel(ERankFilter filter, int upToRank);
QString changeFilterLabel(EChangeFilter filter);
QString brandFilterLabel(EBrandFilter filter);
QString favoriteFilterLabel(EFavoriteFilter filter);
QString proofFilterLabel(EProofFilter filter);

class FilterChipsRow : public QWidget
{
    Q_OBJECT
public:
    FilterChipsRow(KeywordWorkspace &workspace, ReactiveValue<bool> &filtersOpen, KeywordPageFacts facts,
                   QWidget *parent = nullptr);

    bool isOpen() const { return m_filtersOpen.value(); }
    // The pieces in order, by their object names.
    QList<QWidget *> pieces() const;
    QWidget *piece(const QString &name) const;
    void rebuild();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    // New shown rows change the chips only with the filters they show.
    void followShownRows();
    void buildOpenRow();
    void buildChips();
    void addFocusChip();
    void addResetButton();
    void add(QWidget *piece, const QString &name);
    void choose(const QString &filter, const QVariant &value);
    void askBound(const QString &filter);

    KeywordWorkspace &m_workspace;
    ReactiveValue<bool> &m_filtersOpen;
    KeywordPageFacts m_facts;
    WrapLayout *m_layout;
    Subscription m_watch;
    // The verdict menu stays open over a choice: it opens again once the row is rebuilt.
    bool m_reopenVerdicts = false;
    std::optional<KeywordFilters> m_builtFilters;
};

} // namespace quorvel
