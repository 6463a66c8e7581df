#include "app/ui/core/plain_text_label.h"

#include <QFont>
#include <QLabel>

namespace quorvel {

QLabel *plainTextLabel(QWidget *parent, const QString &text, int pixels, int weight, TextInk ink, bool wrap)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(wrap);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    followTextColour(label, std::move(ink));
    return label;
}

} // namespace quorvel
