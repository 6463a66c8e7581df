#include "app/ui/chat/chat_feed.h"

#include "app/core/controllers/chat_controller.h"

#include <QScrollBar>
#include <QWheelEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Takes the viewport's width whatever its items would like: long texts wrap instead.
class FeedHolder : public QWidget
{
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override { return QSize(0, QWidget::minimumSizeHint().height()); }
};

} // namespace

ChatFeed::ChatFeed(ChatController *chat, ChatFeedActions actions, QWidget *parent)
    : QScrollArea(parent)
    , m_chat(chat)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("chatFeed"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto *holder = new FeedHolder;
    holder->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 8, 0, 8);
    column->addStretch(1); // short chats sit at the bottom, by the composer
    m_list = new SharedValueListBuilder(
        {&chat->openChatId, &chat->messages, &chat->proposals, &chat->answeringChatId, &chat->readiness,
         &chat->appsById},
        [this](BuildScope &scope) { buildFeed(scope); }, holder);
    m_list->setObjectName(QStringLiteral("chatFeedList"));
    column->addWidget(m_list);
    setWidget(holder);
    QScrollBar *bar = verticalScrollBar();
    // Only the user's scrolling decides; a feed that shrinks while it rebuilds does not.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int) {
        m_keepFromBottom.reset();
        m_followBottom = bar->sliderPosition() >= bar->maximum() - 4;
        if (bar->sliderPosition() <= 0)
            showEarlier();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_keepFromBottom) {
            // The earlier items came in above: what the user looked at stays in place.
            // Kept until the user scrolls again: the layout may settle in more than one step.
            bar->setValue(maximum - *m_keepFromBottom);
        } else if (m_followBottom) {
            bar->setValue(maximum);
        }
    });
}

void ChatFeed::wheelEvent(QWheelEvent *event)
{
    // A page too short to scroll has no bar to move: the wheel up brings the earlier ones.
    if (event->angleDelta().y() > 0 && verticalScrollBar()->value() <= 0)
        showEarlier();
    QScrollArea::wheelEvent(event);
}

void ChatFeed::showEarlier()
{
    if (int(m_chat->messages.value().size()) <= m_shown)
        return;
    m_shown += pageSize;
    m_keepFromBottom = verticalScrollBar()->maximum() - verticalScrollBar()->sliderPosition();
    m_list->markNeedsBuild();
}

void ChatFeed::buildFeed(BuildScope &scope)
{
    if (m_chat->isDisposed())
        return;
    const std::vector<ChatMessage> &messages = m_chat->messages.value();
    const std::optional<QString> open = m_chat->openChatId.value();
    if (open != m_chatShown) {
        // Another chat opens at its newest page, at the bottom.
        m_chatShown = open;
        m_shown = pageSize;
        m_followBottom = true;
    }
    const bool answering = m_chat->answeringChatId.value().has_value() && m_chat->answeringChatId.value() == open;
    if (messages.empty() && !answering) {
        const bool ready = m_chat->readiness.value().state == EChatReadiness::ready;
        scope.child<ChatWelcome>(QStringLiteral("welcome/") + (ready ? QLatin1Char('1') : QLatin1Char('0')),
                                 [this, ready] { return new ChatWelcome(m_chat, ready, m_list); });
        return;
    }
    const std::size_t first = messages.size() > std::size_t(m_shown) ? messages.size() - std::size_t(m_shown) : 0;
    for (std::size_t i = first; i < messages.size(); ++i) {
        const ChatMessage &message = messages[i];
        switch (message.role) {
        case EChatRole::user:
            scope.child<OwnerMessageBubble>(message.id,
                                            [this, &message] { return new OwnerMessageBubble(message, m_list); });
            break;
        case EChatRole::assistant: {
            auto *view = scope.child<AssistantMessageView>(
                message.id, [this, &message] { return new AssistantMessageView(m_chat, message, m_actions, m_list); });
            view->setProposals(m_chat->proposals.value());
            break;
        }
        case EChatRole::failure:
            scope.child<FailureMessageView>(message.id,
                                            [this, &message] { return new FailureMessageView(message, m_list); });
            break;
        }
    }
    if (answering) {
        scope.child<ThinkingRow>(QStringLiteral("thinking"), [this] { return new ThinkingRow(m_chat, m_list); });
        return;
    }
    // The last question has no answer after it: a failure, a stop, or an answer never made.
    std::optional<std::size_t> lastQuestion;
    for (std::size_t i = messages.size(); i-- > 0;)
        if (messages[i].role == EChatRole::user) {
            lastQuestion = i;
            break;
        }
    if (!lastQuestion)
        return;
    const bool answered = std::any_of(messages.begin() + std::ptrdiff_t(*lastQuestion) + 1, messages.end(),
                                      [](const ChatMessage &m) { return m.role == EChatRole::assistant; });
    if (answered)
        return;
    const bool afterFailure = messages.back().role == EChatRole::failure;
    scope.child<NoAnswerRow>(QStringLiteral("noAnswer/") + (afterFailure ? QLatin1Char('1') : QLatin1Char('0')),
                             [this, afterFailure] { return new NoAnswerRow(m_chat, afterFailure, m_list); });
}

} // namespace quorvel
