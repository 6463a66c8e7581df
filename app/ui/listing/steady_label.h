#pragma once
// A label that keeps the height it measured for a width while its text and font stand:
// a word-wrapped QLabel measures its text again on every layout pass, and the listing page
// lays itself out again on every keystroke (its counters change), tips unchanged or not.
#include <QFont>
#include <QHash>
#include <QLabel>

namespace quorvel {

class SteadyLabel : public QLabel
{
public:
    explicit SteadyLabel(const QString &text, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

private:
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable QHash<int, int> m_heights;
};

} // namespace quorvel
