#pragma once
// The views of the keywords tab as the page names and draws them: the label and icon of
// each, whether this version has its body, and the note shown in place of a body it lacks.
#include "app/keywords/workspace/workspace_tabs.h"
#include "app/ui/core/app_icons.h"

#include <QPointer>
#include <QStackedWidget>
#include <QString>

#include <functional>
#include <map>

namespace quorvel {

QString keywordViewLabel(EKeywordView view);
AppIcon keywordViewIcon(EKeywordView view);
// Every view but the one against competitors has its body in this version; that one
// says what is missing.
bool keywordViewBuilt(EKeywordView view);
QString missingKeywordViewText(EKeywordView view);
// The body of a view this version lacks: its icon and name, what is missing, and a button
// that goes back to the list.
QWidget *missingKeywordViewState(EKeywordView view, std::function<void()> showList, QWidget *parent = nullptr);

// The bodies of the keywords tab, one shown at a time. The list, the hidden keywords and a
// missing view's note are made afresh and take the one passing place; every other view is
// built the first time it shows and kept, so switching back finds it as it was. Hidden
// bodies are neither laid out nor painted.
class KeywordViewStack : public QStackedWidget
{
    Q_OBJECT
public:
    explicit KeywordViewStack(QWidget *parent = nullptr);

    // Shows the body in the passing place; the one before it there goes.
    void showPassing(QWidget *body);
    // Shows the kept body of the view, built now when it has none.
    QWidget *showKept(EKeywordView view, const std::function<QWidget *()> &build);
    // The view's kept body, or null while it was never shown.
    QWidget *kept(EKeywordView view) const;
    QWidget *passing() const { return m_passing; }

private:
    QPointer<QWidget> m_passing;
    std::map<EKeywordView, QPointer<QWidget>> m_kept;
};

} // namespace quorvel
