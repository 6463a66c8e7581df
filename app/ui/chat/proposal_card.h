#pragma once

// A change the AI proposed, as a card under its answer: what it does and what it would
// cost, the AI's reason, the arguments in words, and Apply or Reject. Only a press runs
// it; an action that removes data asks first.

#include "app/core/db/chat_store.h"

#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class ChatController;
class PillButton;
class SurfacePanel;

// The field limits of a listing in a store: name, second field, keyword field, description.
int listingFieldLimit(EStore store, EListingField field);

class ProposalCard : public QWidget
{
    Q_OBJECT
public:
    ProposalCard(ChatController *chat, const ChatProposal &proposal, QWidget *parent = nullptr);

    void setProposal(const ChatProposal &proposal);
    const ChatProposal &proposal() const { return m_proposal; }
    // Apply or Retry: asks first for an action that removes data.
    void apply();
    void reject();

    // The footer's buttons of the current state (null when it has none).
    PillButton *applyButton() const;
    PillButton *rejectButton() const;
    QString footerText() const;
    // The drawn opacity: 0.65 for a rejected proposal.
    double opacity() const;
    QStringList badgeTexts() const;
    // The lines of the store rules' check, top to bottom; empty while there is none.
    QStringList checkLines() const;

private:
    void rebuild();
    void rebuildFooter();
    void rebuildCheck();
    QWidget *argumentList(QWidget *parent) const;

    ChatController *m_chat;
    ChatProposal m_proposal;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QWidget *m_footer = nullptr;
    QWidget *m_check = nullptr;
};

} // namespace quorvel
