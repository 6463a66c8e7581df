#pragma once
// What a user reads of a screen's labels: each shown label's text against what its box
// holds. A label is read whole, or cut with its whole text in its hint.
#include "app/ui/marks/hover_hint.h"
#include "app/ui/tasks/drawn_label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace quorvel::test {

// The hint of the widget or of one of its holders, as a user hovering it reads it.
inline QString hintOver(const QWidget *widget)
{
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (!at->toolTip().isEmpty())
            return at->toolTip();
        for (const HoverHint *hint : at->findChildren<HoverHint *>(QString(), Qt::FindDirectChildrenOnly))
            if (!hint->text().isEmpty())
                return hint->text() + QLatin1Char('\n') + hint->detail();
    }
    return QString();
}

inline bool labelShowsWhole(const QLabel *label)
{
    const QRect box = label->contentsRect();
    if (label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height() + 1;
    return QFontMetrics(label->font()).horizontalAdvance(label->text()) <= box.width() + 1;
}

// One line per label read neither whole nor whole in a hint: "where: text".
inline QStringList cutLabels(const QWidget *root, const QString &where)
{
    QStringList cut;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            continue;
        if (!labelShowsWhole(label) && !hintOver(label).contains(label->text()))
            cut << where + QStringLiteral(": ") + label->text();
    }
    return cut;
}

inline QStringList cutLabels(const std::vector<DrawnLabel> &drawn, const QString &where)
{
    QStringList cut;
    for (const DrawnLabel &label : drawn)
        if (!showsWholeText(label.lines, label.text) && !label.tooltip.contains(label.text))
            cut << where + QStringLiteral(": ") + label.text + QStringLiteral(" as ") +
                    label.lines.join(QStringLiteral(" / "));
    return cut;
}

} // namespace quorvel::test
