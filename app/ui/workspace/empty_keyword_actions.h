#pragma once
// The buttons under the keyword page's empty states, in a wrapping row. With no keyword in
// any market: Stop while a find or bring runs, else a find (the current market for an app
// with one, all of them otherwise). With none in the selected market: its find (disabled
// while one covers it), a menu bringing the keywords of another market that has some
// (disabled where a bring from it is on its way). Both: "Show the hidden ones" when any is.
#include "app/core/records/domain_records.h"
#include "app/core/tasks/task_record.h"
#include "app/ui/workspace/keyword_adding.h"

#include <QWidget>

#include <functional>
#include <map>

namespace quorvel {

class PagePill;

struct EmptyKeywordActionsInputs
{
    TrackedApp app;
    QString marketCode;
    // The all-markets view: no keyword in any market; else none in the selected one.
    bool allMarkets = false;
    QList<TaskRecord> tasks; // the app's queued and running finds and brings
    std::map<QString, int> counts; // visible keywords per market
    int hidden = 0; // hidden keywords in scope
    std::function<void(FindKeywordsScope)> find;
    std::function<void()> stop;
    std::function<void(const QString &source, const QStringList &targets)> bring;
    std::function<void()> showHidden;
};

class EmptyKeywordActions : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyKeywordActions(EmptyKeywordActionsInputs inputs, QWidget *parent = nullptr);

    // What the buttons show, as a text: equal keys build equal buttons.
    static QString stateKey(const EmptyKeywordActionsInputs &inputs);
    // The markets the bring menu lists, the one with the most keywords first.
    static QStringList bringSources(const EmptyKeywordActionsInputs &inputs);

    QWidget *findButton() const { return m_find; }
    QWidget *stopButton() const { return m_stop; }
    PagePill *bringButton() const { return m_bring; }
    QWidget *showHiddenButton() const { return m_showHidden; }

private:
    EmptyKeywordActionsInputs m_inputs;
    QWidget *m_find = nullptr;
    QWidget *m_stop = nullptr;
    PagePill *m_bring = nullptr;
    QWidget *m_showHidden = nullptr;
};

} // namespace quorvel
