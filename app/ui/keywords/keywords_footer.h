#pragma once
// The line under the keyword table: how many keywords are shown out of how many (and in
// how many phrases), the grouping toggle, the numbers menu and the sort button; while rows
// are picked the picked-keywords bar stands in its place.
#include "app/core/settings/app_settings.h"
#include "app/keywords/numbers/number_source_choices.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/keywords/keyword_page_facts.h"
#include "app/ui/keywords/picked_keywords_bar.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

namespace quorvel {

class KeywordSortMenu;
class LineLabel;
class PagePill;
class SettingsStore;

enum class FooterView { list, topApps, map, other };

// A loaded module that gives numbers or a formula for the open app's store.
struct NumberModuleEntry
{
    QString id;
    QString name;
    QString version;
    bool formula = false;
};

struct KeywordsFooterInputs
{
    KeywordPageFacts facts;
    std::function<FooterView()> view;
    SettingsStore *settings = nullptr;
    // The sources the settings know, as the numbers code lists them.
    std::vector<NumberSourceChoice> sourceChoices;
    std::vector<NumberModuleEntry> numberModules;
    std::function<void()> openNumberSettings;
    // Queues a numbers task of the module for the open app: asked anew when `again`
    // (its formula results of this version too). None: the module items stay off.
    std::function<void(const QString &moduleId, bool again)> askModule;
    PickedKeywordsInputs picked;
};

// A choice of the numbers menu: a lead and how it is named.
struct NumberLeadChoice
{
    NumberLead lead;
    QString label;
};
// The choices of a kind for a store: the built-in numbers, each source serving the store
// for the kind alone and with the built-in fallback, then the formulas of that kind.
std::vector<NumberLeadChoice> storeNumberSourceChoices(const std::vector<NumberSourceChoice> &sources, EStore store,
                                                       NumberKind kind);
// The count line's text.
QString keywordCountText(const KeywordWorkspace &workspace, bool groupingShown);

class KeywordsFooter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int lineHeight = 40;

    KeywordsFooter(KeywordWorkspace &workspace, KeywordsFooterInputs inputs, QWidget *parent = nullptr);

    bool showsPickedBar() const;
    PickedKeywordsBar *pickedBar() const { return m_picked; }
    QString countText() const;
    PagePill *groupingToggle() const { return m_grouping; }
    PagePill *numbersButton() const { return m_numbers; }
    KeywordSortMenu *sortMenu() const { return m_sort; }
    // The numbers menu's entries as built now.
    QList<MenuEntry> numbersMenuEntries() const;
    void rebuild();

private:
    // What decides the line's pills; the count beside them follows every change of the rows.
    struct Pieces
    {
        bool picked = false;
        bool grouping = false;
        bool merged = false;
        bool columnSettings = false;
        bool modules = false;
        bool showHidden = false;
        FooterView view = FooterView::list;
        bool operator==(const Pieces &) const = default;
    };
    Pieces piecesNow() const;
    // New shown rows: the count, and the pills only when what they show changed.
    void followShownRows();
    bool groupingAvailable() const;
    bool columnsAvailable() const;
    std::vector<NumberKind> kindsWithChoice() const;
    void chooseNumbers(const QVariant &value);
    QCoro::Task<void> save(AppSettings next);

    KeywordWorkspace &m_workspace;
    KeywordsFooterInputs m_inputs;
    QWidget *m_line;
    LineLabel *m_count;
    PagePill *m_grouping = nullptr;
    PagePill *m_numbers = nullptr;
    KeywordSortMenu *m_sort = nullptr;
    PickedKeywordsBar *m_picked;
    // A column toggled: the menu opens again once the line is rebuilt.
    bool m_reopenNumbers = false;
    std::optional<Pieces> m_built;
};

} // namespace quorvel
