#pragma once

// The items of the chat's feed: the welcome of an empty chat, the user's bubbles, the
// answers with their reads and cards, stored failures, the row of a running answer and
// the row of a question left without an answer.

#include "app/core/db/chat_store.h"
#include "app/ui/chat/answer_markdown.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace quorvel {

class AnswerMarkdown;
class ChatController;
class ChatText;
class PillButton;
class ProposalCard;

// What the feed's items need beyond the controller: how a link is opened.
struct ChatFeedActions
{
    AnswerMarkdown::LinkOpener openLink;
};

class ChatWelcome : public QWidget
{
    Q_OBJECT
public:
    ChatWelcome(ChatController *chat, bool withExamples, QWidget *parent = nullptr);
    // The example questions' buttons, in order.
    QList<QWidget *> examples() const { return m_examples; }

private:
    QList<QWidget *> m_examples;
};

class OwnerMessageBubble : public QWidget
{
    Q_OBJECT
public:
    OwnerMessageBubble(const ChatMessage &message, QWidget *parent = nullptr);
    QWidget *bubble() const { return m_bubble; }
    QString contextLine() const;

private:
    QWidget *m_bubble;
    ChatText *m_context;
};

// The reads an answer made, folded under a line that counts them.
class ReadsSection : public QWidget
{
    Q_OBJECT
public:
    ReadsSection(ChatController *chat, const std::vector<ToolCall> &reads, QWidget *parent = nullptr);
    bool isUnfolded() const { return m_unfolded; }
    void setUnfolded(bool unfolded);
    QWidget *header() const { return m_header; }
    QList<ChatText *> lines() const;

private:
    QWidget *m_header;
    QWidget *m_lines;
    bool m_unfolded = false;
};

class AssistantMessageView : public QWidget
{
    Q_OBJECT
public:
    AssistantMessageView(ChatController *chat, const ChatMessage &message, ChatFeedActions actions,
                         QWidget *parent = nullptr);
    // The message's proposals, by position; cards are kept by proposal id.
    void setProposals(const std::vector<ChatProposal> &proposals);
    AnswerMarkdown *answer() const { return m_answer; }
    ReadsSection *reads() const { return m_reads; }
    QList<ProposalCard *> cards() const;

private:
    ChatController *m_chat;
    QString m_messageId;
    AnswerMarkdown *m_answer = nullptr;
    ReadsSection *m_reads = nullptr;
    QVBoxLayout *m_cardColumn;
    QHash<QString, QPointer<ProposalCard>> m_cards;
};

class FailureMessageView : public QWidget
{
    Q_OBJECT
public:
    FailureMessageView(const ChatMessage &message, QWidget *parent = nullptr);
    ChatText *text() const { return m_text; }

private:
    ChatText *m_text;
};

// A spinner, what the answer does now, and Stop.
class ThinkingRow : public QWidget
{
    Q_OBJECT
public:
    explicit ThinkingRow(ChatController *chat, QWidget *parent = nullptr);
    QString noteText() const;

private:
    void refresh();
    ChatController *m_chat;
    ChatText *m_note;
};

class NoAnswerRow : public QWidget
{
    Q_OBJECT
public:
    NoAnswerRow(ChatController *chat, bool afterFailure, QWidget *parent = nullptr);
    PillButton *retryButton() const { return m_retry; }
    void refresh();

private:
    ChatController *m_chat;
    PillButton *m_retry;
};

} // namespace quorvel
