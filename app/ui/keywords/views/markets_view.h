#pragma once
// The by-country view of the keywords tab: one line per phrase, one column per market of
// the app (the active one first), each cell what the app holds for the phrase there, or a
// button that tracks the phrase there too when the markets share a language. Store apps
// get a coverage column: in how many of the phrase's markets the app is in the top ten.
// Lines are grouped into starred phrases, phrases in the listing and the rest.
#include "app/keywords/numbers/number_source_choices.h"
#include "app/keywords/views/markets_lines.h"
#include "app/ui/controls/grid_table.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class KeywordTableHost;
class KeywordWorkspace;
class NoticeService;

struct MarketsViewInputs
{
    KeywordTableHost *host = nullptr;
    KeywordWorkspace *workspace = nullptr;
    QStringList appMarkets;
    // The workspace's market, whose row a phrase click selects first.
    QString currentMarket;
    // Tracks the phrase in the market: how many keywords were added; throws on a failure.
    std::function<QCoro::Task<int>(QString phrase, QString marketCode, bool brand)> addToMarket;
    NoticeService *notices = nullptr;
    // The app's number sources in their order, for the lines under a cell's hint.
    std::function<std::vector<NumberSourceChoice>()> sources;
};

// A market cell's hint: the country and the verdict, then a line per source that gave the
// row numbers (its name, volume, difficulty and the day of its answer).
QString marketCellHint(const KeywordRow &row, bool idea, const std::vector<NumberSourceChoice> &sources);

class MarketsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int headerInset = 18;

    explicit MarketsView(MarketsViewInputs inputs, QWidget *parent = nullptr);

    // The workspace's groups or selection changed: the lines are built again.
    void refresh();
    void setCurrentMarket(const QString &marketCode);

    const std::vector<MarketsPhrase> &phrases() const { return m_phrases; }
    const std::vector<MarketsLine> &lines() const { return m_lines; }
    const QStringList &marketColumns() const { return m_columns; }
    QList<double> columnWidths() const;
    GridTable *grid() const { return m_grid; }
    QWidget *emptyNote() const { return m_empty; }
    // Adds the line's phrase to the market, as its add button does.
    QCoro::Task<void> addPhraseToMarket(int line, QString marketCode);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isIdea() const;
    int frozenCount() const { return isIdea() ? 1 : 2; }
    QStringList shownKeyOrder() const;
    std::optional<int> lineInView() const;
    void rebuildGrid();
    QWidget *headerCell(int column) const;
    QWidget *cell(int line, int column);
    QWidget *phraseCell(int line);
    QWidget *coverageCell(int line) const;
    QWidget *marketCell(int line, const QString &market);
    void clickPhrase(int line, Qt::KeyboardModifiers modifiers);

    MarketsViewInputs m_inputs;
    std::vector<MarketsPhrase> m_phrases;
    std::vector<MarketsLine> m_lines;
    QStringList m_columns;
    QSet<QString> m_shownKeys;
    QPointer<GridTable> m_grid;
    QPointer<QWidget> m_empty;
};

} // namespace quorvel
