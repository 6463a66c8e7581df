#pragma once
// One change the AI review proposed for a variant: the field's old and new text, why,
// and by its state an Apply or Undo button, why it was refused or that the field changed
// since; an open change also tells what it would cost. The line checks nothing: its
// owner applies or undoes only what the state allows.
#include "app/core/util/enums.h"
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_records.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class PillButton;

class ReviewFixLine : public QWidget
{
    Q_OBJECT
public:
    ReviewFixLine(const DraftChange &change, const std::optional<FixAssessment> &state, EStore store,
                  QWidget *parent = nullptr);

    QLabel *changeText() const { return m_change; }
    QLabel *reason() const { return m_reason; } // null without an explanation
    PillButton *actionButton() const { return m_action; } // Apply for open, Undo for applied
    QLabel *status() const { return m_status; } // refused or stale
    QList<QLabel *> costs() const { return m_costs; }

signals:
    // True applies the change, false undoes it.
    void applyRequested(bool apply);

private:
    QLabel *m_change;
    QLabel *m_reason = nullptr;
    PillButton *m_action = nullptr;
    QLabel *m_status = nullptr;
    QList<QLabel *> m_costs;
};

} // namespace quorvel
