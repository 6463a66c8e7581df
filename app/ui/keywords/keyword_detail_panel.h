#pragma once
// One keyword row in full beside the keyword table: its actions, the market line, the
// phrase (editable in place), meaning, hidden state, rank and numbers, the verdict with its
// reasons, the phrase's history and the top apps of the phrase. It writes nothing itself:
// every action goes to the page through the callbacks.
#include "app/core/tasks/task_record.h"
#include "app/core/util/reactive_value.h"
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/numbers/number_source_choices.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/keywords/history_sparkline.h"
#include "app/ui/keywords/keyword_page_facts.h"
#include "app/ui/keywords/keyword_row_actions.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class KeywordHistoryBlock;
class TextField;
class SquareIconButton;
class SurfacePanel;

struct KeywordDetailInputs
{
    KeywordPageFacts facts;
    ReactiveValue<QList<TaskRecord>> *scanTasks = nullptr;
    // Whether a source of store hints serves the open app's store.
    ReactiveValue<bool> *hintsReadable = nullptr;
    // The selected row's day-by-day numbers (none until loaded) and whether loading failed.
    ReactiveValue<std::optional<std::vector<HistoryPoint>>> *history = nullptr;
    ReactiveValue<bool> *historyFailed = nullptr;
    // The open app's number sources in their list order: the numbers' labels, explanations
    // and the block of every source's numbers read them.
    std::vector<NumberSourceChoice> sources;
    std::function<void(KeywordRowAction, const std::vector<KeywordRow> &)> runAction;
    // Gives false when the market already tracks the phrase; throws on a failure.
    std::function<QCoro::Task<bool>(DBKeywordItem, QString)> rephrase;
    std::function<void(const DBKeywordItem &)> checkPhrase;
    std::function<void(const QString &url)> openUrl;
    std::function<void(HistoryMetric)> openHistory;
    std::function<void()> close;
    // For the top apps: the open app's store id, whether an app is followed, the app's
    // keyword rows (to count where an app stands above it), follow and unfollow.
    std::optional<QString> ownStoreId;
    std::function<bool(const QString &storeId)> isFollowed;
    // The rows as they stand now: a load replaces them while the panel lives.
    std::function<std::shared_ptr<const std::vector<KeywordRow>>()> tableRows;
    std::function<void(const AppCard &)> follow;
    std::function<void(const AppCard &)> unfollow;
};

// The reason lines under the verdict.
QStringList verdictReasonLines(const KeywordRow &row, bool isIdea, EStore store);
// The app's icon of the verdict, as the verdict box shows it.
AppIcon verdictAppIcon(EStance verdict);
// The phrase as a rephrase would store it: runs of white space made one, trimmed.
QString editedPhrase(const QString &text);

class KeywordDetailPanel : public QWidget
{
    Q_OBJECT
public:
    // Between the scrolled body's content and its scroll bar.
    static constexpr int scrollBarGap = 8;

    KeywordDetailPanel(KeywordRow row, bool floating, KeywordDetailInputs inputs, QWidget *parent = nullptr);

    const KeywordRow &row() const { return m_row; }
    // The same keyword refreshed: the panel and its edited text stay.
    void setRow(KeywordRow row);
    bool isFloating() const { return m_floating; }
    SurfacePanel *surface() const { return m_surface; }
    TextField *phraseField() const { return m_field; }
    SquareIconButton *saveButton() const { return m_save; }
    // The named piece of the panel (header buttons, tiles, blocks), or null.
    QWidget *piece(const QString &name) const;
    HistoryMetric historyMetric() const { return m_metric; }
    KeywordHistoryBlock *historyBlock() const { return m_history; }
    // The followed rivals changed: each top app's button says again whether it is one.
    void refreshFollowed();

private:
    void buildBody();
    void buildHeader(QVBoxLayout *column);
    void buildScanSlot();
    void buildCheckSlot();
    void updateSave();
    void save();

    KeywordRow m_row;
    bool m_floating;
    KeywordDetailInputs m_inputs;
    SurfacePanel *m_surface = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_scanSlot = nullptr;
    QWidget *m_checkSlot = nullptr;
    KeywordHistoryBlock *m_history = nullptr;
    TextField *m_field = nullptr;
    SquareIconButton *m_save = nullptr;
    HistoryMetric m_metric = HistoryMetric::rank;
    QString m_editedText;
    QList<Subscription> m_watches;
};

} // namespace quorvel
