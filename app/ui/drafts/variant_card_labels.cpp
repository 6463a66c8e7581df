#include "app/ui/drafts/variant_card_labels.h"

#include <QEvent>
#include <QFontMetrics>
#include <QList>
#include <QLabel>
#include <QWidget>

namespace quorvel {

namespace {

// A label that keeps what it measured: laying out wrapped text is the dearest part of
// laying out a card, and layouts ask the same sizes many times over.
class MeasuredLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        refresh();
        if (!m_hint)
            m_hint = QLabel::sizeHint();
        return *m_hint;
    }
    QSize minimumSizeHint() const override
    {
        refresh();
        if (!m_minimum)
            m_minimum = QLabel::minimumSizeHint();
        return *m_minimum;
    }
    int heightForWidth(int width) const override
    {
        refresh();
        for (const QSize &known : std::as_const(m_heights))
            if (known.width() == width)
                return known.height();
        if (m_heights.size() >= 4)
            m_heights.removeFirst();
        const int height = QLabel::heightForWidth(width);
        m_heights.append(QSize(width, height));
        return height;
    }

protected:
    void changeEvent(QEvent *event) override
    {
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
    auto *label = new MeasuredLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(look.wrap);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, look.colour);
    label->setPalette(colours);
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
    if (cardLabelColour(label) != colour) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, colour);
        label->setPalette(colours);
    }
}

} // namespace quorvel
