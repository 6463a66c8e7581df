/*
 * Builds the widgets a chat feed shows: a welcome with example questions, right-aligned user
 * bubbles, answers with their reads and proposal cards, failures, and rows for a running or
 * missing answer. Text and structure are laid out once in each constructor from the message and
 * the translations of that moment. What changes later goes through setProposals, which matches
 * cards to proposals by id, and the refresh methods, which reread the controller's shared values
 * when these signal a change. Clicks go back to the controller, whose new values then drive the
 * next refresh.
 */
#include "app/ui/chat/chat_messages.h"

#include "app/core/controllers/chat_controller.h"
#include "app/texts/translations.h"
#include "app/ui/chat/chat_look.h"
#include "app/ui/chat/chat_texts.h"
#include "app/ui/chat/proposal_card.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/shared/translation_provider.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The user's text on the selected fill, rounded.
class BubbleBox : public QWidget
{
public:
    BubbleBox(const QString &text, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("chatBubble"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 8, 12, 8);
        m_label = new ChatText(text, 14, 400, &paletteText, this);
        m_label->setObjectName(QStringLiteral("chatBubbleText"));
        // The text becomes selectable when the pointer first comes over it: the selection's
        // text control is made for the bubbles a user points at, not for every one shown.
        m_label->installEventFilter(this);
        layout->addWidget(m_label);
    }

protected:
    // Works once per bubble: the first Enter drops the filter before switching selection on, so
    // later pointer moves cost nothing here. The base filter returns false, so the label still
    // receives the Enter itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::Enter) {
            m_label->removeEventFilter(this);
            m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteSelectedFill(this));
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }

private:
    ChatText *m_label;
};

// A row that runs its action on a click.
class ClickRow : public QWidget
{
public:
    ClickRow(std::function<void()> action, QWidget *parent) : QWidget(parent), m_action(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, not press, so a press dragged off the row and let go outside does nothing.
    // The m_action test matters because calling an empty std::function throws.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
            m_action();
    }

private:
    std::function<void()> m_action;
};

// An example question: a wrapped text in a rounded outline; a click asks it.
class ExampleButton : public PressableControl
{
public:
    ExampleButton(const QString &text, std::function<void()> action, QWidget *parent)
        : PressableControl(std::move(action), parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 7, 14, 7);
        auto *label = new ChatText(text, 13, 500, &paletteText, this);
        label->setAlignment(Qt::AlignHCenter);
        // Lets the pointer through to the button, which otherwise would lose hover and clicks
        // wherever the text covers it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
        // The question is drawn by a child label, so the button itself needs the text as its name
        // for screen readers.
        setAccessibleName(text);
    }

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(14); }
    // The outline is inset by half a pixel because a 1-pixel pen is centred on its path: a box
    // from 0 to 100 is drawn from 0.5 to 99.5, so the stroke fills whole pixels and stays inside.
    // The focus halo comes last, over the fill.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(paletteBorder(this), 1));
        painter.setBrush(isHovered() ? paletteHover(this) : QColor(Qt::transparent));
        painter.drawRoundedRect(boxRect().adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        paintFocusHalo(painter);
    }
};

} // namespace

// Stretches of 1 above and 2 below split the spare height, so 300 free pixels put about 100 over
// the icon and 200 under the last item. Without examples the list behind examples() stays empty.
ChatWelcome::ChatWelcome(ChatController *chat, bool withExamples, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chatWelcome"));
    const texts::Translations &texts = texts::uiTextsOf(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new IconMark(AppIcon::chat, 40, &paletteTextSecondary, this), 0, Qt::AlignHCenter);
    auto *title = new ChatText(texts.chat().welcomeTitle(), 16, 700, &paletteText, this);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *note = new ChatText(texts.chat().welcomeNote(), 12.5, 400, &paletteTextSecondary, this);
    note->setAlignment(Qt::AlignHCenter);
    column->addWidget(note);
    if (withExamples) {
        column->addSpacing(6);
        int index = 0;
        for (const QString &example : texts.chat().examples()) {
            // The click may come long after this loop, so the button holds a guarded pointer that
            // turns null if the controller is destroyed, and its own copy of the question.
            QPointer<ChatController> guard(chat);
            auto *button = new ExampleButton(
                example,
                [guard, example] {
                    // Whether the question can be sent is asked at the click, not when the button
                    // is made, since the controller's state may have changed in between. The
                    // task's result is dropped.
                    if (guard && guard->canSend(example))
                        QCoro::connect(guard->sendChatMessage(example), guard.data(), [](bool) {});
                },
                this);
            // Numbered from 0 in the order of the texts, giving chatExample/0, chatExample/1 and
            // so on, the same order as m_examples.
            button->setObjectName(QStringLiteral("chatExample/") + QString::number(index++));
            m_examples << button;
            column->addWidget(button);
        }
    }
    column->addStretch(2);
}

// Puts the line about the screen the message was sent from above the bubble. The wide left margin
// of 48 against 14 on the right keeps even a long message visibly on the user's side.
OwnerMessageBubble::OwnerMessageBubble(const ChatMessage &message, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ownerMessage"));
    const texts::Translations &texts = texts::uiTextsOf(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(48, 6, 14, 6);
    column->setSpacing(4);
    m_context =
        new ChatText(screenContextLine(screenContextFromJson(message.context), texts), 11, 400, &paletteMuted, this);
    m_context->setObjectName(QStringLiteral("chatContextLine"));
    m_context->setAlignment(Qt::AlignRight);
    m_context->setMaxLines(4);
    column->addWidget(m_context);
    m_bubble = new BubbleBox(message.content, this);
    // With an alignment the layout gives the bubble its preferred width instead of stretching it
    // over the column, so a short message gets a short bubble.
    column->addWidget(m_bubble, 0, Qt::AlignRight);
}

QString OwnerMessageBubble::contextLine() const
{
    return m_context->text();
}

// Builds every line up front and hides their container, so unfolding only changes visibility. App
// names come from appsById as it is now; a later change there does not rewrite lines already made.
ReadsSection::ReadsSection(ChatController *chat, const std::vector<ToolCall> &reads, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chatReads"));
    const texts::Translations &texts = texts::uiTextsOf(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(4);
    // The row's action flips the current state through setUnfolded, the same way in as for outside
    // callers, so the flag, the lines and the icon stay in step.
    m_header = new ClickRow([this] { setUnfolded(!m_unfolded); }, this);
    m_header->setObjectName(QStringLiteral("chatReadsHeader"));
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new IconMark(AppIcon::article, 14, &paletteTextSecondary, m_header));
    row->addWidget(new ChatText(texts.chat().reads({int(reads.size())}), 12, 400, &paletteTextSecondary, m_header));
    auto *fold = new IconMark(AppIcon::dropDown, 14, &paletteTextSecondary, m_header);
    fold->setObjectName(QStringLiteral("chatReadsFold"));
    row->addWidget(fold);
    row->addStretch(1);
    column->addWidget(m_header);
    m_lines = new QWidget(this);
    auto *lines = new QVBoxLayout(m_lines);
    lines->setContentsMargins(20, 0, 0, 0);
    lines->setSpacing(3);
    for (const ToolCall &read : reads) {
        const ChatReadLine line = chatReadLine(read, chat->appsById.value(), texts);
        // A failed read stands out by colour alone; it keeps its place among the others.
        lines->addWidget(
            new ChatText(line.text, 12, 400, line.failed ? &paletteScoreMid : &paletteTextSecondary, m_lines));
    }
    // Must agree with m_unfolded, which starts false; otherwise the first click would seem to do
    // nothing.
    m_lines->hide();
    column->addWidget(m_lines);
}

// Sets the state outright, so repeating the same value is harmless. The fold icon is found by its
// object name, and renaming it in the constructor without changing it here would leave the icon
// stuck.
void ReadsSection::setUnfolded(bool unfolded)
{
    m_unfolded = unfolded;
    m_lines->setVisible(unfolded);
    if (auto *fold = m_header->findChild<IconMark *>(QStringLiteral("chatReadsFold")))
        fold->setIcon(unfolded ? AppIcon::chevronUp : AppIcon::dropDown);
}

// Returns the labels whether folded or not, since they exist from construction on.
QList<ChatText *> ReadsSection::lines() const
{
    return m_lines->findChildren<ChatText *>();
}

// Stacks mode note, answer, reads and cards, leaving out what the message lacks: answer() is null
// for empty content and reads() is null when nothing was read, so callers must check both.
AssistantMessageView::AssistantMessageView(ChatController *chat, const ChatMessage &message, ChatFeedActions actions,
                                           QWidget *parent)
    : QWidget(parent)
    , m_chat(chat)
    , m_messageId(message.id)
{
    setObjectName(QStringLiteral("assistantMessage"));
    const texts::Translations &texts = texts::uiTextsOf(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 6, 14, 6);
    column->setSpacing(8);
    // A message stored without a mode is treated as having both flags on.
    if (const auto note = chatModeNote(message.mode.value_or(ChatMode{true, true}), texts)) {
        auto *label = new ChatText(*note, 11, 400, &paletteMuted, this);
        label->setObjectName(QStringLiteral("chatModeNote"));
        column->addWidget(label);
    }
    if (!message.content.isEmpty()) {
        m_answer = new AnswerMarkdown(actions.openLink, this);
        m_answer->setObjectName(QStringLiteral("chatAnswer"));
        m_answer->setAnswer(message.content);
        column->addWidget(m_answer);
    }
    if (!message.reads.empty()) {
        m_reads = new ReadsSection(chat, message.reads, this);
        column->addWidget(m_reads);
    }
    // Cards get a nested layout of their own, so an index in it counts cards only and is not
    // shifted by the optional items above.
    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setSpacing(8);
    column->addLayout(m_cardColumn);
}

// Brings the cards in line with the given list, which may hold proposals of other messages. A
// known id updates its card in place, a new id gets a card, and an id no longer listed loses its
// card. An empty list removes them all.
void AssistantMessageView::setProposals(const std::vector<ChatProposal> &proposals)
{
    std::vector<ChatProposal> mine;
    for (const ChatProposal &proposal : proposals)
        if (proposal.messageId == m_messageId)
            mine.push_back(proposal);
    // Stable, so proposals with equal positions keep the order they came in.
    std::stable_sort(mine.begin(), mine.end(),
                     [](const ChatProposal &a, const ChatProposal &b) { return a.position < b.position; });
    QSet<QString> kept;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const ChatProposal &proposal = mine[i];
        kept.insert(proposal.id);
        // operator[] adds a null entry for an unknown id. A card destroyed elsewhere also reads as
        // null, so both cases lead to a new card below.
        QPointer<ProposalCard> &card = m_cards[proposal.id];
        if (!card) {
            card = new ProposalCard(m_chat, proposal, this);
            // The sorted index is the card's place: with cards for positions 0 and 2 already
            // shown, a new proposal at position 1 has i = 1 and lands between them.
            m_cardColumn->insertWidget(int(i), card);
        } else {
            card->setProposal(proposal);
        }
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!kept.contains(it.key())) {
            // Deletion waits for the event loop, so a card whose own handler led here is not freed
            // while still running. Until then it remains in the layout and cards() still returns
            // it.
            if (it.value())
                it.value()->deleteLater();
            // erase gives the next valid iterator, which is why only the other branch advances.
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
}

// Reads the layout rather than m_cards, because a hash has no order and the layout keeps the one
// on screen.
QList<ProposalCard *> AssistantMessageView::cards() const
{
    QList<ProposalCard *> shown;
    for (int i = 0; i < m_cardColumn->count(); ++i)
        if (auto *card = qobject_cast<ProposalCard *>(m_cardColumn->itemAt(i)->widget()))
            shown << card;
    return shown;
}

FailureMessageView::FailureMessageView(const ChatMessage &message, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("failureMessage"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 14, 6);
    row->setSpacing(8);
    row->addWidget(new IconMark(AppIcon::alertCircle, 16, &paletteScoreLow, this), 0, Qt::AlignTop);
    m_text = new ChatText(message.content, 13, 400, &paletteScoreLow, this);
    m_text->setObjectName(QStringLiteral("chatFailureText"));
    // Selectable from the start, unlike the bubble's text, so an error can be copied.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1);
}

// The note starts empty and is filled by the refresh at the end. That refresh needs both progress
// and app names, so the row listens to both values: an app name arriving late still corrects the
// note.
ThinkingRow::ThinkingRow(ChatController *chat, QWidget *parent) : QWidget(parent), m_chat(chat)
{
    setObjectName(QStringLiteral("thinking"));
    const texts::Translations &texts = texts::uiTextsOf(parent ? parent : this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 14, 6);
    row->setSpacing(8);
    row->addWidget(new BusySpinner(14, this), 0, Qt::AlignVCenter);
    m_note = new ChatText(QString(), 12.5, 400, &paletteTextSecondary, this);
    m_note->setObjectName(QStringLiteral("chatNote"));
    m_note->setMaxLines(2);
    row->addWidget(m_note, 1);
    auto *stop = new PillButton(
        texts.common().stop(), [chat] { chat->stopChatAnswer(); }, {}, this);
    stop->setObjectName(QStringLiteral("chatThinkingStop"));
    row->addWidget(stop, 0, Qt::AlignVCenter);
    connect(&chat->answerProgress, &SharedValueBase::changed, this, &ThinkingRow::refresh);
    connect(&chat->appsById, &SharedValueBase::changed, this, &ThinkingRow::refresh);
    refresh();
}

void ThinkingRow::refresh()
{
    // A change may still be signalled while the controller shuts down; its values are not read
    // after disposal.
    if (m_chat->isDisposed())
        return;
    m_note->setText(
        answerProgressText(m_chat->answerProgress.value(), m_chat->appsById.value(), texts::uiTextsOf(this)));
}

QString ThinkingRow::noteText() const
{
    return m_note->text();
}

// After a failure the feed already shows the reason, so only the retry button appears, pushed
// right by the stretch. Otherwise the text takes that space.
NoAnswerRow::NoAnswerRow(ChatController *chat, bool afterFailure, QWidget *parent) : QWidget(parent), m_chat(chat)
{
    setObjectName(QStringLiteral("noAnswer"));
    const texts::Translations &texts = texts::uiTextsOf(parent ? parent : this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 4, 14, 6);
    if (afterFailure)
        row->addStretch(1);
    else
        row->addWidget(new ChatText(texts.chat().noAnswer(), 12.5, 400, &paletteTextSecondary, this), 1);
    m_retry = new PillButton(
        texts.chat().retry(), [chat] { chat->retryAnswer(); }, {}, this);
    m_retry->setObjectName(QStringLiteral("chatRetry"));
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    connect(&chat->readiness, &SharedValueBase::changed, this, &NoAnswerRow::refresh);
    connect(&chat->answeringChatId, &SharedValueBase::changed, this, &NoAnswerRow::refresh);
    refresh();
}

// Retry needs a ready chat and no answer running in any chat, not just this one. Once disposed,
// the button keeps its last state.
void NoAnswerRow::refresh()
{
    if (!m_chat->isDisposed())
        m_retry->setEnabled(m_chat->readiness.value().state == EChatReadiness::ready &&
                            !m_chat->answeringChatId.value());
}

} // namespace quorvel
