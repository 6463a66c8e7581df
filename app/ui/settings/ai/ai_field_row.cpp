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
    field->setParent(this);
    row->addWidget(field, 1);
}

} // namespace quorvel
