#pragma once
// The toolbar button that opens and closes the filter strip and shows how many filters
// are on; compact (no label, the text as its hint) in a narrow toolbar.
#include "app/core/util/reactive_value.h"
#include "app/keywords/table/keyword_filters.h"
#include "app/ui/keywords/keyword_page_facts.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class KeywordWorkspace;
class PagePill;

// Flips the filters-open value, then writes the preference; a failed write is an error
// notice and the value stays changed for this run.
void toggleFiltersOpen(ReactiveValue<bool> &filtersOpen, const std::function<void(bool)> &saveFiltersOpen,
                       NoticeService *notices);

class FiltersButton : public QWidget
{
    Q_OBJECT
public:
    // `saveFiltersOpen` writes the preference and throws when it cannot.
    FiltersButton(KeywordWorkspace &workspace, ReactiveValue<bool> &filtersOpen,
                  std::function<void(bool)> saveFiltersOpen, KeywordPageFacts facts, bool compact,
                  QWidget *parent = nullptr);

    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    PagePill *pill() const { return m_pill; }
    // The label, or the hint in the compact form.
    QString text() const;
    void rebuild();

private:
    // New shown rows change the button only with the filters it counts.
    void followShownRows();

    KeywordWorkspace &m_workspace;
    ReactiveValue<bool> &m_filtersOpen;
    std::function<void(bool)> m_save;
    KeywordPageFacts m_facts;
    bool m_compact;
    PagePill *m_pill = nullptr;
    Subscription m_watch;
    std::optional<KeywordFilters> m_builtFilters;
};

} // namespace quorvel
