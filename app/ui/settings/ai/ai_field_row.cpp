#include "app/ui/settings/ai/ai_field_row.h"

#include "app/ui/settings_page/wrapped_label.h"

#include <QHBoxLayout>

namespace quorvel {

AiFieldRow::AiFieldRow(const QString &label, QWidget *field, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 10);
    row->setSpacing(14);
    auto *text = new WrappedLabel(12, 500, PaletteRole::textSecondary, 1.3, this);
    text->setObjectName(QStringLiteral("fieldLabel"));
    text->setRichText(label.toHtmlEscaped());
    text->setFixedWidth(labelWidth);
    row->addWidget(text, 0, Qt::AlignVCenter);
    // A text field takes the rest of the line; a choice box keeps its own width at the start.
    auto *holder = new QWidget(this);
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    field->setParent(holder);
    const bool grows =
        (field->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag) && field->maximumWidth() == QWIDGETSIZE_MAX;
    line->addWidget(field, grows ? 1 : 0);
    if (!grows)
        line->addStretch(1);
    row->addWidget(holder, 1);
}

} // namespace quorvel
