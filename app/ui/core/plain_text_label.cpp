#include "app/ui/core/plain_text_label.h"

#include <QFont>
#include <QLabel>
#include <QPalette>

namespace quorvel {

QLabel *plainTextLabel(QWidget *parent, const QString &text, int pixels, int weight, const QColor &colour, bool wrap)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(wrap);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

} // namespace quorvel
