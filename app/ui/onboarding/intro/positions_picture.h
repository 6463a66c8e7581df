#pragma once

// The keywords page of the sample app as the positions picture shows it: the toolbar
// pieces and the table of the seven sample keywords, whose rows slide in, whose ranks count
// from the old place to the new and whose numbers count up.

#include "app/ui/onboarding/intro/intro_steps.h"
#include "app/ui/onboarding/intro/sample_keywords.h"

#include <QList>
#include <QSize>

class QPainter;
class QWidget;

namespace quorvel {

class RankBadge;
class ScoreGauge;
class RankChangeBadge;
class TagBadge;

class PositionsPicture
{
public:
    static constexpr double tableTop = 80;
    static constexpr double headerHeight = 38;
    static constexpr double rowHeight = 44;

    // The counted marks are hidden children of the look widget, so they take its palette.
    explicit PositionsPicture(QWidget *look);

    const QList<SampleKeyword> &rows() const { return m_rows; }
    // Takes the phrases, labels and colours of the current language and theme again.
    void reloadRows();
    // One frame in a picture `width` wide; `noteShown` receives each counted text.
    void paint(QPainter &painter, double width, const IntroStep &step, const IntroPieceSource &pieces,
               const std::function<void(const QString &, int, const QString &)> &noteShown = {});

    // The table's height for a number of rows.
    static double tableHeight(int rows) { return headerHeight + rowHeight * rows + 2; }

private:
    void paintRow(QPainter &painter, int index, double width, const IntroStep &step, const IntroPieceSource &pieces,
                  const std::function<void(const QString &, int, const QString &)> &noteShown);

    QWidget *m_look;
    QList<SampleKeyword> m_rows;
    QList<RankBadge *> m_ranks;
    QList<ScoreGauge *> m_volumes;
    QList<ScoreGauge *> m_difficulties;
    QList<RankChangeBadge *> m_gains;
    QList<TagBadge *> m_verdicts;
    QList<QSize> m_gainSizes;
    QList<QSize> m_verdictSizes;
};

} // namespace quorvel
