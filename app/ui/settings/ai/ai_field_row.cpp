#include "app/ui/settings/ai/ai_field_row.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/wrapped_label.h"

#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

AiFieldRow::AiFieldRow(const QString &label, QWidget *field, QWidget *parent, QWidget *line)
    : QWidget(parent)
    , m_line(line ? line : field)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 10);
    row->setSpacing(14);
    auto *text = new WrappedLabel(12, 500, PaletteRole::textSecondary, 1.3, this);
    text->setObjectName(QStringLiteral("fieldLabel"));
    text->setRichText(label.toHtmlEscaped());
    text->setFixedWidth(labelWidth);
    // At the top of the row, moved down to the middle of the field's first line once that
    // line is laid out.
    m_label = text;
    // Its first line's letters, not the room under them that the line height adds.
    m_textHeight = int(std::lround(LogicalFont(12, 500).height()));
    row->addWidget(text, 0, Qt::AlignTop);
    m_line->installEventFilter(this);
    // A text field takes the rest of the line; a choice box keeps its own width at the start.
    auto *holder = new QWidget(this);
    auto *fieldLine = new QHBoxLayout(holder);
    fieldLine->setContentsMargins(0, 0, 0, 0);
    fieldLine->setSpacing(0);
    field->setParent(holder);
    const bool grows =
        (field->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag) && field->maximumWidth() == QWIDGETSIZE_MAX;
    fieldLine->addWidget(field, grows ? 1 : 0);
    if (!grows)
        fieldLine->addStretch(1);
    row->addWidget(holder, 1);
}

bool AiFieldRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_line && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        levelLabel();
    return QWidget::eventFilter(watched, event);
}

void AiFieldRow::levelLabel()
{
    const int lineTop = m_line->mapTo(this, QPoint()).y();
    const int top = std::max(0, lineTop + (m_line->height() - m_textHeight) / 2);
    if (m_label->contentsMargins().top() != top)
        m_label->setContentsMargins(0, top, 0, 0);
}

} // namespace quorvel
