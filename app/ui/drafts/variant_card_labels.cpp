/*
 * Makes the cards' plain-text labels and keeps their measured sizes, so that layouts asking again
 * cost no new text layout. A size question goes first to the label's own store, which is emptied
 * when its text, wrapping, font, style or contents rectangle changes. On a miss, a label that
 * shares its measures looks in one table common to all such labels, and only then is the text laid
 * out. The table has no lock, so these labels belong to the GUI thread.
 */
#include "app/ui/drafts/variant_card_labels.h"

#include "app/ui/core/label_metrics.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QWidget>

namespace quorvel {

namespace {

// What a plain-text label's size depends on, and the width asked (or one of the hints).
struct MeasureKey
{
    // Both marks are negative, so neither can equal a real width of 0 or more in the same field.
    static constexpr int hint = -1;
    static constexpr int minimum = -2;

    QString text;
    QFont font;
    bool wrap = false;
    Qt::Alignment alignment;
    QMargins contents;
    int margin = 0;
    int indent = 0;
    int maximumWidth = 0;
    int dpi = 0;
    int width = hint;
    bool operator==(const MeasureKey &) const = default;
};

// May take in only what operator== compares, so that equal keys hash alike. Whatever else comes to
// change a label's size belongs in MeasureKey; colour is left out, as it changes none.
size_t qHash(const MeasureKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.wrap, key.alignment.toInt(), key.contents.left(),
                      key.contents.top(), key.contents.right(), key.contents.bottom(), key.margin, key.indent,
                      key.maximumWidth, key.dpi, key.width);
}

// The sizes the labels that share their measures were laid out to, for the GUI thread.
// A handful of lines use it: past a bound it starts again rather than grow.
class SharedMeasures
{
public:
    template <typename Measure>
    QSize sizeOf(const MeasureKey &key, Measure measure)
    {
        if (const auto known = m_sizes.constFind(key); known != m_sizes.cend())
            return *known;
        // Drops everything, not just the oldest: with 64 sizes held, the next unknown key leaves a
        // table of one.
        if (m_sizes.size() >= bound)
            m_sizes.clear();
        ++m_layouts;
        const QSize size = measure();
        m_sizes.insert(key, size);
        return size;
    }
    int layouts() const { return m_layouts; }

private:
    static constexpr qsizetype bound = 64;
    QHash<MeasureKey, QSize> m_sizes;
    int m_layouts = 0;
};

SharedMeasures &sharedMeasures()
{
    static SharedMeasures measures;
    return measures;
}

// A label that keeps what it measured: laying out wrapped text is the dearest part of
// laying out a card, and layouts ask the same sizes many times over.
class MeasuredLabel : public QLabel
{
public:
    MeasuredLabel(const QString &text, bool sharesMeasures, QWidget *parent)
        : QLabel(text, parent)
        , m_sharesMeasures(sharesMeasures)
    {}

    QSize sizeHint() const override
    {
        refresh();
        if (!m_hint)
            m_hint = measured(MeasureKey::hint, [this] {
                // An empty optional means the plain measure has no answer for this label, and
                // QLabel measures instead.
                const std::optional<QSize> plain = m_plain.sizeHint(this);
                return plain ? *plain : QLabel::sizeHint();
            });
        return *m_hint;
    }
    QSize minimumSizeHint() const override
    {
        refresh();
        if (!m_minimum)
            m_minimum = measured(MeasureKey::minimum, [this] {
                const std::optional<QSize> plain = m_plain.minimumSizeHint(this);
                return plain ? *plain : QLabel::minimumSizeHint();
            });
        return *m_minimum;
    }
    int heightForWidth(int width) const override
    {
        refresh();
        for (const QSize &known : std::as_const(m_heights))
            if (known.width() == width)
                return known.height();
        // Four widths are kept in the order they were first measured: after 200, 210, 220 and 230,
        // asking for 240 drops 200, even if 200 was asked again just before.
        if (m_heights.size() >= 4)
            m_heights.removeFirst();
        // The height travels inside a QSize because measured and the shared table deal in that
        // type.
        const int height = measured(width, [this, width] {
                               const std::optional<int> plain = m_plain.heightForWidth(this, width);
                               return QSize(width, plain ? *plain : QLabel::heightForWidth(width));
                           }).height();
        m_heights.append(QSize(width, height));
        return height;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        // A new text or wrapping sends none of these events, which is why refresh compares them.
        // Forgetting comes before the base class handles the event, so nothing it sets off can
        // read an old size.
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::ContentsRectChange:
            forget();
            break;
        default:
            break;
        }
        QLabel::changeEvent(event);
    }

private:
    template <typename Measure>
    QSize measured(int width, Measure measure) const
    {
        if (!m_sharesMeasures)
            return measure();
        // Built at the moment of measuring, so the key describes the label as it is about to be
        // laid out.
        const MeasureKey key{.text = text(),
                             .font = font(),
                             .wrap = wordWrap(),
                             .alignment = alignment(),
                             .contents = contentsMargins(),
                             .margin = margin(),
                             .indent = indent(),
                             .maximumWidth = maximumWidth(),
                             .dpi = logicalDpiY(),
                             .width = width};
        return sharedMeasures().sizeOf(key, measure);
    }

    // A new text or wrapping measures anew.
    void refresh() const
    {
        if (m_measuredText == text() && m_measuredWrap == wordWrap())
            return;
        forget();
        m_measuredText = text();
        m_measuredWrap = wordWrap();
    }
    void forget() const
    {
        m_hint.reset();
        m_minimum.reset();
        m_heights.clear();
    }

    const bool m_sharesMeasures;
    // Plain text is measured with fewer layouts than QLabel's, to the same sizes.
    mutable PlainLabelMeasures m_plain;
    mutable QString m_measuredText;
    mutable bool m_measuredWrap = false;
    mutable std::optional<QSize> m_hint;
    mutable std::optional<QSize> m_minimum;
    // Heights at the last few widths asked (width, height): a short list, as a card holds
    // many labels.
    mutable QList<QSize> m_heights;
};

} // namespace

QLabel *cardLabel(const QString &text, const CardLabelLook &look, QWidget *parent)
{
    auto *label = new MeasuredLabel(text, look.sharesMeasures, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(look.wrap);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, look.colour);
    label->setPalette(colours);
    // With neither size nor weight asked, no font is set and the label goes on following its
    // parent's.
    if (look.pixelSize || look.weight) {
        QFont font = label->font();
        if (look.pixelSize)
            font.setPixelSize(*look.pixelSize);
        if (look.weight)
            font.setWeight(*look.weight);
        label->setFont(font);
    }
    if (look.selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QColor cardLabelColour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

void setCardLabel(QLabel *label, const QString &text, const QColor &colour)
{
    if (label->text() != text)
        label->setText(text);
    // A new colour alone leaves the measured sizes standing: a palette change is not among the
    // events that make the label forget them.
    if (cardLabelColour(label) != colour) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, colour);
        label->setPalette(colours);
    }
}

// Counts the misses of the shared table: a size found there adds nothing, and neither do labels
// that keep their measures to themselves. Emptying the full table does not reset the count.
int sharedLabelLayouts()
{
    return sharedMeasures().layouts();
}

} // namespace quorvel
