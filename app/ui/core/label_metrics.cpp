#include "app/ui/core/label_metrics.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPaintDevice>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace quorvel {

namespace {

// The flags a plain-text label lays its text out with.
constexpr int labelFlags = Qt::AlignLeft | Qt::TextExpandTabs;

// The size a wrapped label asks for: its text at the width it tries first, then at half
// and a quarter of it while the text stays short and wide. `boxAt` lays it out at a width.
template <typename BoxAt>
QSize wrappedHint(const QFontMetrics &metrics, int tried, BoxAt boxAt)
{
    QSize box = boxAt(tried);
    if (box.height() < 4 * metrics.lineSpacing() && box.width() > tried / 2)
        box = boxAt(tried / 2);
    if (box.height() < 2 * metrics.lineSpacing() && box.width() > tried / 4)
        box = boxAt(tried / 4);
    return box;
}

// What plain labels of one text, font, wrapping and greatest width measure to. Every row of
// a page made anew (each opening, each rebuild) holds the same texts again: each is laid out
// once a thread, and each narrower width it is asked for once.
struct MeasureKey
{
    QString text;
    QFont font;
    bool wraps = false;
    int maximumWidth = 0;

    bool operator==(const MeasureKey &other) const = default;
};

size_t qHash(const MeasureKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.wraps, key.maximumWidth);
}

struct KeptMeasures
{
    PlainLabelSizes sizes;
    QHash<int, int> heights; // at the widths narrower than the unwrapped text
};

// Past this many texts the kept measures start again: a bound, not a working set.
constexpr qsizetype mostKeptTexts = 4096;

QHash<MeasureKey, KeptMeasures> &keptMeasures()
{
    thread_local QHash<MeasureKey, KeptMeasures> kept;
    return kept;
}

KeptMeasures &keptMeasuresOf(const QLabel *label, const QString &text, const QFont &font, bool wraps, int maximumWidth)
{
    QHash<MeasureKey, KeptMeasures> &kept = keptMeasures();
    MeasureKey key{text, font, wraps, maximumWidth};
    auto found = kept.find(key);
    if (found != kept.end())
        return *found;
    if (kept.size() >= mostKeptTexts)
        kept.clear();
    return *kept.insert(std::move(key),
                        KeptMeasures{plainLabelSizes(label->fontMetrics(), text, wraps, maximumWidth), {}});
}

// A font's advance of a text on a device of one resolution (0: the screen's).
struct AdvanceKey
{
    QString text;
    QFont font;
    int dpi = 0;

    bool operator==(const AdvanceKey &other) const = default;
};

size_t qHash(const AdvanceKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.dpi);
}

// Past this many advances the kept ones start again: a bound, not a working set.
constexpr qsizetype mostKeptAdvances = 4096;

QHash<AdvanceKey, double> &keptAdvances()
{
    thread_local QHash<AdvanceKey, double> kept;
    return kept;
}

} // namespace

double keptTextAdvance(const QFont &font, const QString &text, const QPaintDevice *device)
{
    QHash<AdvanceKey, double> &kept = keptAdvances();
    AdvanceKey key{text, font, device ? device->logicalDpiY() : 0};
    const auto found = kept.constFind(key);
    if (found != kept.cend())
        return *found;
    if (kept.size() >= mostKeptAdvances)
        kept.clear();
    const double advance = QFontMetricsF(font, device).horizontalAdvance(text);
    kept.insert(std::move(key), advance);
    return advance;
}

void forgetKeptTextAdvances()
{
    keptAdvances().clear();
}

QSize plainLabelHint(const QFontMetrics &metrics, const QString &text, bool wraps)
{
    if (!wraps)
        return metrics.boundingRect(0, 0, 2000, 2000, labelFlags, text).size();
    return wrappedHint(metrics, metrics.averageCharWidth() * 80, [&](int width) {
        return metrics.boundingRect(0, 0, width, 2000, labelFlags | Qt::TextWordWrap, text).size();
    });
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

PlainLabelSizes plainLabelSizes(const QFontMetrics &metrics, const QString &text, bool wraps, int maximumWidth)
{
    PlainLabelSizes sizes;
    if (!wraps) {
        // Unwrapped, the width a label gives the text changes nothing.
        sizes.unwrapped = metrics.boundingRect(0, 0, 2000, 2000, labelFlags, text).size();
        sizes.hint = sizes.unwrapped;
        sizes.minimum = sizes.unwrapped;
        return sizes;
    }
    const int flags = labelFlags | Qt::TextWordWrap;
    sizes.unwrapped = unwrappedTextSize(metrics, text);
    const auto boxAt = [&](int width) {
        if (width >= sizes.unwrapped.width())
            return sizes.unwrapped;
        return metrics.boundingRect(0, 0, width, 2000, flags, text).size();
    };
    // The widths and tests of plainLabelHint, each answered from the unwrapped size
    // where the text fits.
    sizes.hint = wrappedHint(metrics, std::min(metrics.averageCharWidth() * 80, maximumWidth), boxAt);
    sizes.minimum = QSize(metrics.boundingRect(0, 0, 0, 2000, flags, text).width(),
                          std::min(sizes.hint.height(), sizes.unwrapped.height()));
    return sizes;
}

bool measuresAsPlainText(const QLabel *label)
{
    const Qt::Alignment along = QStyle::visualAlignment(Qt::LeftToRight, label->alignment());
    return label->textFormat() == Qt::PlainText && !label->text().isEmpty() && !label->text().isRightToLeft() &&
        !(label->textInteractionFlags() &
          (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)) &&
        (along & (Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute)) == Qt::AlignLeft && label->margin() == 0 &&
        label->indent() <= 0 && label->frameWidth() == 0 && label->contentsMargins().isNull() &&
        label->minimumSize().isNull() && !label->buddy();
}

void PlainLabelMeasures::forgetKeptMeasures()
{
    keptMeasures().clear();
}

const PlainLabelSizes *PlainLabelMeasures::sizesOf(const QLabel *label)
{
    label->ensurePolished(); // as QLabel measures: in the font its style gives
    if (!measuresAsPlainText(label))
        return nullptr;
    const int maximumWidth = label->maximumWidth();
    if (!m_sizes || m_text != label->text() || m_font != label->font() || m_wraps != label->wordWrap() ||
        m_maximumWidth != maximumWidth) {
        m_text = label->text();
        m_font = label->font();
        m_wraps = label->wordWrap();
        m_maximumWidth = maximumWidth;
        m_sizes = keptMeasuresOf(label, m_text, m_font, m_wraps, maximumWidth).sizes;
    }
    return &*m_sizes;
}

std::optional<QSize> PlainLabelMeasures::sizeHint(const QLabel *label)
{
    if (const PlainLabelSizes *sizes = sizesOf(label))
        return sizes->hint;
    return std::nullopt;
}

std::optional<QSize> PlainLabelMeasures::minimumSizeHint(const QLabel *label)
{
    if (const PlainLabelSizes *sizes = sizesOf(label))
        return sizes->minimum;
    return std::nullopt;
}

std::optional<int> PlainLabelMeasures::heightForWidth(const QLabel *label, int width)
{
    const PlainLabelSizes *sizes = sizesOf(label);
    if (!sizes || !label->wordWrap())
        return std::nullopt;
    if (width >= sizes->unwrapped.width())
        return sizes->unwrapped.height();
    KeptMeasures &kept = keptMeasuresOf(label, m_text, m_font, m_wraps, m_maximumWidth);
    const auto height = kept.heights.constFind(width);
    if (height != kept.heights.cend())
        return *height;
    const int measured =
        label->fontMetrics().boundingRect(0, 0, width, 2000, labelFlags | Qt::TextWordWrap, m_text).height();
    kept.heights.insert(width, measured);
    return measured;
}

} // namespace quorvel
