#pragma once
// The small display pieces of keyword rows, the history and the detail panel: the verdict
// chip, the number cell and the rank move. A move is the place before less the place now;
// +1000000 marks a phrase that came into the results, -1000000 one that dropped out.
#include "app/core/util/enums.h"

#include <QWidget>

#include <optional>

namespace quorvel {

class HoverHint;
class ScoreGauge;
class TagBadge;

inline constexpr int rankEntered = 1000000;
inline constexpr int rankDropped = -1000000;

// The verdict's label tinted with its colour, its hint (worded for an idea when one is
// open) as the hover hint.
class VerdictChip : public QWidget
{
    Q_OBJECT
public:
    VerdictChip(EStance verdict, bool idea, QWidget *parent = nullptr);
    void setVerdict(EStance verdict, bool idea);
    QString label() const { return m_label; }
    QString hintText() const { return m_hint; }
    QColor colour() const;
    QSize sizeHint() const override;

private:
    EStance m_verdict;
    QString m_label;
    QString m_hint;
    TagBadge *m_badge;
    HoverHint *m_hover;
};

// A volume or difficulty gauge coloured by the score of the middle of its range; a hard
// phrase shows in the low-score colour.
class NumberCell : public QWidget
{
    Q_OBJECT
public:
    NumberCell(std::optional<int> low, std::optional<int> high, bool difficulty, const QString &hint = QString(),
               QWidget *parent = nullptr);
    // Shows another range and hint; an empty hint takes the hint away.
    void setRange(std::optional<int> low, std::optional<int> high, const QString &hint = QString());
    // The middle of the range, rounded half away from zero; none without a value.
    std::optional<int> middleScore() const;
    // The score the colour band is read at (100 less the middle for a difficulty).
    std::optional<int> colourScore() const;
    QColor colour() const;
    ScoreGauge *gauge() const { return m_gauge; }
    QSize sizeHint() const override;

private:
    // Gives the gauge the range and its colour in the theme in force.
    void showRange();

    std::optional<int> m_low;
    std::optional<int> m_high;
    bool m_difficulty;
    ScoreGauge *m_gauge = nullptr;
    HoverHint *m_hover = nullptr;
};

// An arrow and the number of places moved; nothing for no move.
class RankChangeBadge : public QWidget
{
    Q_OBJECT
public:
    RankChangeBadge(std::optional<int> change, double fontSize, QWidget *parent = nullptr);
    void setChange(std::optional<int> change);
    bool isEmpty() const { return !m_change || *m_change == 0; }
    bool isRise() const { return m_change && *m_change > 0; }
    QString numberText() const;
    QColor colour() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<int> m_change;
    double m_fontSize;
};

// A rank move: the word for a phrase that came in or dropped out, else the badge.
class RankChangeCell : public QWidget
{
    Q_OBJECT
public:
    RankChangeCell(std::optional<int> change, double fontSize, QWidget *parent = nullptr);
    void setChange(std::optional<int> change);
    // The word shown, empty when the badge or nothing shows.
    QString word() const { return m_word; }
    RankChangeBadge *badge() const { return m_badge; }
    QColor colour() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<int> m_change;
    double m_fontSize;
    QString m_word;
    RankChangeBadge *m_badge = nullptr;
};

} // namespace quorvel
