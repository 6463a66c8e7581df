#pragma once
// The directions tab of an idea: the stored directions of the selected market, the way to
// write them (or write them again) in the background, and what each direction leads to:
// its phrases in the keyword list, a closer look for more keywords, or an idea of its own.
#include "app/keywords/directions/direction_work.h"
#include "app/keywords/directions/directions_page_controller.h"
#include "app/ui/workspace/keyword_adding.h"
#include "app/ui/workspace/rival_following.h"

#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

// A new idea made of one direction.
struct DirectionIdea
{
    EStore store = EStore::appStore;
    QString name;
    QString about;
    QString category;
    QStringList markets;
    std::vector<TrackedKeyword> keywords;
    std::vector<AppCard> rivalCards;
};

// What the panel's buttons do beyond its controller and the workspace; one left empty
// leaves its button without effect.
struct DirectionsPanelActions
{
    KeywordAddingServices adding;
    RivalFollowing rivals;
    std::function<void(QWidget *context)> openAiSettings;
    std::function<void(QWidget *context, DirectionIdea idea)> makeIdea;
};

class DirectionsPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int reportMargin = 24;

    DirectionsPanel(WorkspaceController &workspace, DirectionsPageServices services, DirectionsPanelActions actions,
                    QWidget *parent = nullptr);
    ~DirectionsPanel() override;

    DirectionsPageController &controller() const { return *m_controller; }
    // How many times the panel was built.
    int buildCount() const { return m_builds; }
    // The cards of a row at the panel's width now.
    int cardsPerRow() const { return m_cardsPerRow; }

    // Opens the find dialog for the idea's markets no find covers, the selected one chosen,
    // with the seed text, and queues what it sets up.
    QCoro::Task<void> findKeywordsForIdea(QString seed = {});
    // The new idea of a direction of the shown report.
    std::optional<DirectionIdea> ideaOfDirection(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *buildEmpty();
    QWidget *buildReport(const DirectionsReport &report);
    QWidget *buildHeader(const DirectionsReport &report);
    QWidget *buildSummary(const DirectionsReport &report);
    QWidget *buildCard(const DirectionsReport &report, int index);
    QWidget *buildPhraseRow(const EvidencePhrase &phrase, QWidget *parent);
    QWidget *buildCompetitors(const DirectionsReport &report, const IdeaDirection &direction, QWidget *parent);
    int cardsPerRowAt(int width) const;
    bool hasSmartAi() const;
    bool hasKeywordInMarket() const;
    std::vector<KeywordRow> keywordRows() const;

    WorkspaceController &m_workspace;
    std::unique_ptr<DirectionsPageController> m_controller;
    DirectionsPanelActions m_actions;
    QVBoxLayout *m_root = nullptr;
    QWidget *m_content = nullptr;
    bool m_rebuildScheduled = false;
    int m_cardsPerRow = 1;
    int m_builds = 0;
};

} // namespace quorvel
