#pragma once
// The keyword page's "Find keywords" button and its menu of the ways to add keywords
// besides typing: a find for the current market or several, the store's suggestions, a
// file or a pasted table (offered disabled where the page gives no import), a bring from
// another market that has keywords, and a spread of the current market's keywords to the
// markets without any. The menu is worked out when it opens, from the app, the counts and
// the tasks as they are then.
#include "app/core/records/domain_records.h"
#include "app/core/tasks/task_record.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/workspace/keyword_adding.h"

#include <functional>
#include <map>

namespace quorvel {

struct WaysToAddInputs
{
    std::function<std::optional<TrackedApp>()> app;
    std::function<QString()> marketCode;
    // The visible keywords per market of the app.
    std::function<std::map<QString, int>()> counts;
    // The app's queued and running finds and brings.
    std::function<QList<TaskRecord>()> tasks;
    std::function<bool()> hintsAvailable;
    std::function<void(FindKeywordsScope)> find;
    std::function<void()> storeHints;
    std::function<void(const QString &source, const QStringList &targets)> bring;
    // "From a file…" and "Paste a table"; none: offered disabled.
    std::function<void()> importFile;
    std::function<void()> pasteTable;
};

class WaysToAddMenu : public PagePill
{
    Q_OBJECT
public:
    WaysToAddMenu(WaysToAddInputs inputs, bool compact, QWidget *parent = nullptr);

    bool isCompact() const { return m_compact; }
    // The entries as the menu shows them now.
    QList<MenuEntry> entries() const;
    // Runs what the entry of the value stands for.
    void choose(const QVariant &value);
    // The hint names the current market's country: again after the market changed.
    void refreshHint();

private:
    WaysToAddInputs m_inputs;
    bool m_compact;
};

} // namespace quorvel
