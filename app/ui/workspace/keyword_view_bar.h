#pragma once
// The left part of the keywords toolbar: the segmented choice of the views the app offers at
// the left and the search field at the right end. They share the width: the choice takes
// the widest of its forms that still leaves the search its least width, and the search
// gets what the choice leaves, within its least and most. While the hidden keywords are
// listed the choice is dimmed; it still works, and choosing a view leaves that list.
#include "app/keywords/workspace/workspace_tabs.h"
#include "app/ui/controls/segmented_choice.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLineEdit;

namespace quorvel {

class WorkspaceController;

class KeywordViewBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int gap = 10;
    static constexpr int searchLeast = 160;
    static constexpr int searchMost = 240;
    static constexpr double dimmedOpacity = 0.45;

    // The search field starts with the text and tells each change.
    KeywordViewBar(WorkspaceController &controller, const QString &searchText,
                   std::function<void(const QString &)> searched, QWidget *parent = nullptr);

    SegmentedChoice *choice() const { return m_choice; }
    QLineEdit *searchField() const { return m_search; }
    QList<EKeywordView> views() const { return m_views; }
    bool isDimmed() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildChoice();
    void updateChoice();
    void place();

    WorkspaceController &m_controller;
    QList<EKeywordView> m_views;
    QPointer<SegmentedChoice> m_choice;
    QGraphicsOpacityEffect *m_dim = nullptr;
    QLineEdit *m_search;
};

} // namespace quorvel
