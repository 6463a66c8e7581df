#pragma once

#include "app/core/records/row_records.h"
#include "app/core/util/reactive_value.h"
#include "app/keywords/directions/top_rivals.h"
#include "app/keywords/workspace/rank_standing.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <vector>

namespace quorvel {

class NoticeService;
class RivalsStore;
class WorkspaceController;

struct RivalsPageServices
{
    NoticeService *notices = nullptr;
    RivalsStore *rivals = nullptr;
};

// The competitors tab of one open app: the followed competitors by their standing on the
// keywords of the selected market, the apps often above it that are not followed or
// ignored, and the follow, unfollow and ignore actions. Made with the tab.
class RivalsPageController : public QObject
{
    Q_OBJECT
public:
    static constexpr int suggestedForApp = 8;
    static constexpr int suggestedForIdea = 12;
    static constexpr int foldedKeywordRows = 12;

    RivalsPageController(std::shared_ptr<WorkspaceController> workspace, RivalsPageServices services,
                         QObject *parent = nullptr);
    ~RivalsPageController() override;

    WorkspaceController &workspace() const { return *m_workspace; }

    // Every followed competitor, the highest score first.
    ReactiveValue<std::vector<KeywordStanding>> followedStandings;
    ReactiveValue<std::vector<TopRival>> suggestedStandings;
    ReactiveValue<bool> keywordsExpanded{false};
    // Every record of the app, ignored ones too.
    const std::vector<DBRivalItem> &rivalRecords() const { return m_records; }

    // The followed standings with the competitors of the app's categories (or of none
    // known) first, then those of other categories.
    std::vector<KeywordStanding> rivalsInCategoryOrder() const;
    void toggleRivalKeywordsExpanded() { keywordsExpanded.set(!keywordsExpanded.value()); }

    // The open app itself is refused with a notice; a failure is a notice and changes nothing.
    QCoro::Task<void> followRival(AppCard card);
    QCoro::Task<void> unfollowRival(AppCard card);
    QCoro::Task<void> ignoreRival(AppCard card);
    // Reads the records again and works the standings out.
    QCoro::Task<void> reload();
    void refreshStandings();

    void dispose();

private:
    QCoro::Task<void> saveRecord(AppCard card, bool ignored);
    void showError(const QString &text) const;

    std::shared_ptr<WorkspaceController> m_workspace;
    RivalsPageServices m_services;
    std::vector<DBRivalItem> m_records;
    QList<QMetaObject::Connection> m_connections;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_reloads = 0;
};

} // namespace quorvel
