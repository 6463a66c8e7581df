#include "app/ui/core/label_metrics.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace quorvel {

namespace {

// The flags a plain-text label lays its text out with.
constexpr int labelFlags = Qt::AlignLeft | Qt::TextExpandTabs;

} // namespace

QSize plainLabelHint(const QFontMetrics &metrics, const QString &text, bool wraps)
{
    if (!wraps)
        return metrics.boundingRect(0, 0, 2000, 2000, labelFlags, text).size();
    const int flags = labelFlags | Qt::TextWordWrap;
    const int tried = metrics.averageCharWidth() * 80;
    QRect box = metrics.boundingRect(0, 0, tried, 2000, flags, text);
    if (box.height() < 4 * metrics.lineSpacing() && box.width() > tried / 2)
        box = metrics.boundingRect(0, 0, tried / 2, 2000, flags, text);
    if (box.height() < 2 * metrics.lineSpacing() && box.width() > tried / 4)
        box = metrics.boundingRect(0, 0, tried / 4, 2000, flags, text);
    return box.size();
}

QSize unwrappedTextSize(const QFontMetrics &metrics, const QString &text)
{
    return metrics.boundingRect(0, 0, QWIDGETSIZE_MAX, 2000, labelFlags | Qt::TextWordWrap, text).size();
}

int wrappedTextHeight(const QFontMetrics &metrics, const QString &text, int width, std::optional<QSize> unwrapped)
{
    if (unwrapped && width >= unwrapped->width())
        return unwrapped->height();
    return metrics.boundingRect(0, 0, std::max(width, 1), 2000, labelFlags | Qt::TextWordWrap, text).height();
}

} // namespace quorvel
