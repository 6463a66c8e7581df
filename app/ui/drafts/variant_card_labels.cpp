#include "app/ui/drafts/variant_card_labels.h"

#include <QLabel>

namespace quorvel {

QLabel *cardLabel(const QString &text, const CardLabelLook &look, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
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

} // namespace quorvel
