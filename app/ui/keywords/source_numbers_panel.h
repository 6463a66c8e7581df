#pragma once
// The detail panel's block of every number source's volume and difficulty for the selected
// keyword, so the built-in numbers, the sources chosen in the settings and the others can
// be compared side by side.
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/numbers/number_source_choices.h"

#include <QWidget>

#include <optional>
#include <set>
#include <vector>

namespace quorvel {

class LineLabel;
class NumberCell;

// One source the block lists for a row.
struct ListedNumberSource
{
    QString id;
    QString name;
    bool chosen = false; // it gives the row's volume or difficulty
    std::optional<QString> day; // the day of its answer the row holds
    bool operator==(const ListedNumberSource &) const = default;
};

// The sources that answered for the row without a number it could use: a stored answer
// with neither number, a formula that ran and gave neither, a module whose numbers wait
// to be worked out again.
std::set<QString> sourcesAnsweredWithoutNumber(const KeywordRow &row);

// The sources of the list, in its order, that the block shows: the built-in one always,
// the chosen ones, those with a number for the row and those that answered without one.
std::vector<ListedNumberSource> listedNumberSources(const KeywordRow &row,
                                                    const std::vector<NumberSourceChoice> &sources);

// Whether the detail panel shows the block: a source other than the built-in one is
// chosen for the row, or another source has a volume or a difficulty for it.
bool showsOtherSourceNumbers(const KeywordRow &row, const std::vector<NumberSourceChoice> &sources);

class SourceNumbersPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int numberWidth = 64;

    SourceNumbersPanel(const KeywordRow &row, const std::vector<NumberSourceChoice> &sources,
                       QWidget *parent = nullptr);

    const std::vector<ListedNumberSource> &listed() const { return m_listed; }
    // The source's name and what follows it (its day, the in-use marker), or null.
    LineLabel *nameOf(const QString &sourceId) const;
    LineLabel *additionsOf(const QString &sourceId) const;
    // The source's cell of the kind, or null when the source is not listed.
    NumberCell *cellOf(const QString &sourceId, NumberKind kind) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<ListedNumberSource> m_listed;
};

} // namespace quorvel
