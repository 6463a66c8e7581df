#pragma once

// The large window of the sample app that the daily scene opens: title bar, a notice
// chip, a short keyword table, and the AI chat where a sample question shows up and its
// answer is written out character by character on the scene's clock.

#include "app/ui/onboarding/intro/intro_steps.h"
#include "app/ui/onboarding/intro/sample_keywords.h"

class QPainter;
class QWidget;

namespace quorvel {

class MockKeywordsWindow
{
public:
    static constexpr QSizeF size{708, 412};
    static constexpr double titleBarHeight = 44;
    static constexpr double keywordColumnWidth = 380;

    // Made again when the language or the theme changes.
    MockKeywordsWindow(QWidget *look, QList<SampleKeyword> rows);

    // The window's still parts (box, shadow, title bar, keyword column, chat frame), drawn
    // with its top-left corner at the origin; the shadow falls outside.
    void paintStill(QPainter &painter) const;
    // The chat side at the elapsed time; `noteShown` gets the answer as shown.
    void paintChat(QPainter &painter, double elapsed, const IntroStep &step, const IntroPieceSource &pieces,
                   const std::function<void(const QString &, int, const QString &)> &noteShown) const;

    // What the answer area shows at a time: the typing dots, or the first n code units.
    static bool typingAt(double elapsed) { return elapsed >= 5050 && elapsed < 5650; }
    static int answerLengthAt(const QString &answer, const IntroStep &step);
    // Dot j's opacity while typing.
    static double typingDotOpacity(double elapsed, int dot);

private:
    void paintKeywordColumn(QPainter &painter) const;

    QWidget *m_look;
    QList<SampleKeyword> m_rows;
    // Measured once: the question's wrapped height in the chat's width.
    double m_questionHeight;
};

} // namespace quorvel
