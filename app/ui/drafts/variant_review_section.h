#pragma once
// The pieces that close a variant card: what the AI review made of the variant, and the
// wording of a word taken out of its keyword field.
#include "app/core/util/enums.h"
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_records.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class ReviewFixLine;

// The review's fixes, one line each in the variant's order, under their title. A plain
// column: a collapsible block can take its rows as they are.
class ReviewFixList : public QWidget
{
    Q_OBJECT
public:
    ReviewFixList(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void addLine(ReviewFixLine *line);
    QList<ReviewFixLine *> lines() const { return m_lines; }

private:
    QString m_title;
    QList<ReviewFixLine *> m_lines;
};

// Gets the fix's index and true to apply it, false to undo it.
using FixAction = std::function<void(int fixIndex, bool apply)>;

// By the review state: failed, one line with the trouble; none, nothing; done without
// fixes or remarks, the line that nothing was found; else the fixes and the remarks.
// The pieces are made children of parent (their colours follow its theme); the caller
// lays them out.
QList<QWidget *> reviewSection(const DraftVariant &variant, const std::optional<VariantAssessment> &assessment,
                               EStore store, const FixAction &onFix, QWidget *parent);
QString removedWordLabel(const RemovedWord &removed);

} // namespace quorvel
