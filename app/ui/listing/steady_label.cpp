#include "app/ui/listing/steady_label.h"

namespace quorvel {

SteadyLabel::SteadyLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

int SteadyLabel::heightForWidth(int width) const
{
    // The label's own text shares its buffer with the one measured until a new one is set.
    const QString shown = text();
    if (!m_measuredText.isSharedWith(shown) || font() != m_measuredFont) {
        m_heights.clear();
        m_measuredText = shown;
        m_measuredFont = font();
    }
    const auto kept = m_heights.constFind(width);
    if (kept != m_heights.constEnd())
        return *kept;
    const int height = QLabel::heightForWidth(width);
    m_heights.insert(width, height);
    return height;
}

} // namespace quorvel
