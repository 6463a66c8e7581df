/*
 * Builds a QLabel and leaves its font and ink to setLabelLook, which works on any label.
 */
#include "app/ui/core/plain_text_label.h"

#include <QFont>
#include <QLabel>

namespace quorvel {

QLabel *plainTextLabel(QWidget *parent, const QString &text, int pixels, int weight, TextInk ink, bool wrap)
{
    auto *label = new QLabel(parent);
    // QLabel's default format guesses markup from the content, so tags in a stored text would turn
    // into formatting.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(wrap);
    setLabelLook(label, pixels, weight, std::move(ink));
    return label;
}

void setLabelLook(QLabel *label, int pixels, int weight, TextInk ink)
{
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    followTextColour(label, std::move(ink));
}

} // namespace quorvel
