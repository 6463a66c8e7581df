#pragma once
// The quick filters over the keyword table: one chip per tally that deserves a look (the
// keywords that left the top, those to push, the markets without keywords …), each with
// its count; a click narrows the list to exactly that, starting from cleared filters, or
// jumps to the market or view it names. Without a chip the strip takes no space. It keeps
// no state: it reads the workspace and rebuilds when the workspace's rows change.
#include "app/core/util/enums.h"
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/table/keyword_filters.h"
#include "app/ui/core/app_icons.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class CountChip;
class KeywordWorkspace;
class WrapLayout;

// What the strip asks of the page around it.
struct KeywordInsightsActions
{
    bool isIdea = false;
    std::function<void(const QString &marketCode)> selectMarket;
    std::function<void()> showTopApps;
    // Whether the top-apps view is the one shown.
    std::function<bool()> topAppsShown;
    // The last chip's action (find keywords for an idea); none: no such chip.
    std::function<void()> lastAction;
};

// Distinct apps (by store id) that are low-rated leaders (isLowRatedLeader) among the first ten results of the rows.
int weakLeaderCount(const std::vector<KeywordRow> &rows);

class KeywordInsightsStrip : public QWidget
{
    Q_OBJECT
public:
    KeywordInsightsStrip(KeywordWorkspace &workspace, KeywordInsightsActions actions, QWidget *parent = nullptr);

    // Builds the chips again from the workspace (the page calls it when the view changes).
    void rebuild();
    QList<CountChip *> chips() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    // The chips take their colours from the theme: a new one builds them again.
    void changeEvent(QEvent *event) override;

private:
    // What the chips read besides the counts: new shown rows rebuild them only when it changed.
    struct Reading
    {
        KeywordFilters filters;
        std::optional<QString> market;
        quint64 table = 0;
        bool operator==(const Reading &) const = default;
    };
    Reading readingNow() const;
    void followShownRows();
    void addChip(AppIcon icon, const QString &label, const QColor &colour, bool selected, std::function<void()> action,
                 const QString &hint, const QString &name);

    KeywordWorkspace &m_workspace;
    KeywordInsightsActions m_actions;
    WrapLayout *m_layout;
    std::optional<Reading> m_built;
};

} // namespace quorvel
