#include "app/ui/drafts/pending_figures.h"

#include "app/ui/marks/placeholders.h"

#include <QVBoxLayout>

namespace quorvel {

namespace {

// A card line of 13 px text is 18 high; a bar of 10 in it reads as a line still to come.
constexpr int barHeight = 10;
constexpr int lineHeight = 18;

} // namespace

QWidget *pendingFigures(std::initializer_list<int> widths, QWidget *parent)
{
    auto *pending = new QWidget(parent);
    pending->setObjectName(QStringLiteral("evaluationPending"));
    auto *column = new QVBoxLayout(pending);
    column->setContentsMargins(0, (lineHeight - barHeight) / 2, 0, (lineHeight - barHeight) / 2);
    column->setSpacing(lineHeight - barHeight);
    for (const int width : widths)
        column->addWidget(new SkeletonBar(width, barHeight, pending), 0, Qt::AlignLeft);
    return pending;
}

} // namespace quorvel
