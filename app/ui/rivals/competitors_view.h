#pragma once

#include "app/core/records/domain_records.h"

#include <QWidget>

#include <functional>

class QScrollArea;

namespace quorvel {

class NoRivalsNote;
class RivalRankTable;
class WorkspaceController;

// The keywords page's "Vs competitors" view: the rows shown with a column per followed
// competitor, or, while none is followed, the note with the apps to follow.
class CompetitorsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int labelWidth = 236;

    CompetitorsView(WorkspaceController &workspace, std::function<void(const AppCard &)> follow,
                    std::function<void()> findApp, QWidget *parent = nullptr);

    // Null while the other shows.
    RivalRankTable *table() const { return m_table; }
    NoRivalsNote *note() const { return m_note; }

public slots:
    void refresh();

private:
    WorkspaceController &m_workspace;
    std::function<void(const AppCard &)> m_follow;
    std::function<void()> m_findApp;
    QScrollArea *m_scroll;
    RivalRankTable *m_table = nullptr;
    NoRivalsNote *m_note = nullptr;
};

} // namespace quorvel
