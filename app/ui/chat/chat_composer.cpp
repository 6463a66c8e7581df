/*
 * Builds the chat's input area and rebuilds it as the controller's values change: a notice while
 * the chat is not ready, otherwise a padded holder with the writing box inside. A rebuild asks for
 * the holder under a fixed key and then refreshes the box in it, so changed values reach the
 * existing controls. Typing bypasses that path and switches the send button directly. Sending
 * checks the text with the controller first, then hands the field to a coroutine that passes the
 * typed text on.
 */
#include "app/ui/chat/chat_composer.h"

#include "app/core/controllers/chat_controller.h"
#include "app/texts/translations.h"
#include "app/ui/chat/chat_texts.h"
#include "app/ui/chat/composer_field.h"
#include "app/ui/chat/composer_controls.h"
#include "app/ui/controls/round_icon_button.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

ComposerBox::ComposerBox(ChatController *chat, QWidget *parent) : QWidget(parent), m_chat(chat)
{
    setObjectName(QStringLiteral("chatComposerBody"));
    const texts::Translations &texts = texts::uiTextsOf(parent ? parent : this);
    m_field = new ComposerField(this);
    m_field->setObjectName(QStringLiteral("chatField"));
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setPlaceholderText(texts.chat().hint());
    m_field->viewport()->setAutoFillBackground(false);
    m_field->setStyleSheet(QStringLiteral("background: transparent;"));
    QFont font = m_field->font();
    font.setPixelSize(14);
    m_field->setFont(font);
    // The box paints the focus border, not the field, so it has to see the field's focus events.
    m_field->installEventFilter(this);
    connect(m_field, &ComposerField::sendRequested, this, &ComposerBox::send);
    // Typing changes only whether there is something to send.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        // Text of spaces and line breaks alone trims to empty and counts as nothing to send.
        // m_send is created further down, so nothing before that may change the field's text.
        const bool sendable = !m_field->toPlainText().trimmed().isEmpty();
        if (m_send->isEnabled() != sendable)
            m_send->setEnabled(sendable);
    });

    m_chip = new ChatContextChip(this);
    m_expert = new ChatModeSwitch(
        AppIcon::lightBulb, [chat] { chat->flipExpert(); }, this);
    m_expert->setObjectName(QStringLiteral("chatModeExpert"));
    m_tools = new ChatModeSwitch(
        AppIcon::adjustments, [chat] { chat->flipTools(); }, this);
    m_tools->setObjectName(QStringLiteral("chatModeTools"));
    m_send = new RoundIconButton(
        AppIcon::sortUp, texts.chat().send(), [this] { send(); }, true, this);
    m_send->setObjectName(QStringLiteral("chatSend"));
    m_stop = new RoundIconButton(
        AppIcon::stop, texts.common().stop(), [chat] { chat->stopChatAnswer(); }, false, this);
    m_stop->setObjectName(QStringLiteral("chatStop"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 8, 8);
    column->setSpacing(6);
    column->addWidget(m_field);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    // The chip takes the spare width, which keeps the switches and the button at the right edge.
    row->addWidget(m_chip, 1);
    row->addWidget(m_expert);
    row->addWidget(m_tools);
    row->addSpacing(4);
    // Send and stop both stay in the row; refresh() shows exactly one of them, so they appear to
    // share a place.
    row->addWidget(m_send);
    row->addWidget(m_stop);
    column->addLayout(row);
    // Must come last: it uses the chip, both switches and both buttons.
    refresh();
}

QString ComposerBox::modeTip(bool expert) const
{
    const texts::Translations &texts = texts::uiTextsOf(const_cast<ComposerBox *>(this));
    const auto &mode = texts.chat().mode();
    QStringList parts{(expert ? mode.expert() : mode.tools()) + QLatin1Char('\n') +
                      (expert ? mode.expertTip() : mode.toolsTip())};
    // The cost may not be known yet. Without it the tip has two paragraphs, with it three.
    if (const auto &cost = m_chat->modeCost.value())
        parts << mode.tokens({compactCount(expert ? cost->expertTokens : cost->toolsTokens, texts)});
    parts << mode.keptTip();
    return parts.join(QStringLiteral("\n\n"));
}

void ComposerBox::refresh()
{
    // A disposed controller's values are not read; the box keeps what it last showed.
    if (m_chat->isDisposed())
        return;
    const ChatMode mode = m_chat->chatMode.value();
    m_chip->setContext(screenContextLine(m_chat->screenContext.value(), texts::uiTextsOf(this)), mode.tools);
    m_expert->setState(mode.expert, modeTip(true));
    m_tools->setState(mode.tools, modeTip(false));
    // Any chat's answer holds the one send there is.
    const bool answering = m_chat->answeringChatId.value().has_value();
    m_stop->setVisible(answering);
    m_send->setVisible(!answering);
    // The same rule as on typing, applied again so that the button is right when it comes back
    // after an answer.
    m_send->setEnabled(!m_field->toPlainText().trimmed().isEmpty());
}

void ComposerBox::send()
{
    const QString text = m_field->toPlainText();
    // The field can ask to send by itself, whatever the send button's state, so the check is made
    // here for both ways in.
    if (!m_chat->canSend(text))
        return;
    // The coroutine may outlive the controller. The guarded pointer is captured by value and turns
    // null then, and the send reports false instead of using a dead object.
    QPointer<ChatController> chat(m_chat);
    QCoro::connect(sendComposerText(m_field,
                                    [chat](QString typed) -> QCoro::Task<bool> {
                                        if (!chat)
                                            co_return false;
                                        co_return co_await chat->sendChatMessage(std::move(typed));
                                    }),
                   this, [] {});
    // Runs without waiting for the answer, so the user can go on typing at once.
    m_field->setFocus(Qt::OtherFocusReason);
}

bool ComposerBox::showsFocusBorder() const
{
    return m_field->hasFocus();
}

bool ComposerBox::eventFilter(QObject *watched, QEvent *event)
{
    // Only asks for a repaint. The event still goes on, so the field handles its own focus as
    // usual.
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void ComposerBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(paletteFill(this));
    if (showsFocusBorder())
        painter.setPen(QPen(paletteStrongBorder(this), 1));
    else
        painter.setPen(Qt::NoPen);
    // The half-pixel inset centres the one-pixel pen on whole pixels: a box 300 wide is outlined
    // from 0.5 to 299.5, so the border is not cut at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// The controller must not be null: the addresses of its values are taken before the body runs.
ChatComposer::ChatComposer(ChatController *chat, std::function<void()> openAiSettings, QWidget *parent)
    : SharedValueListBuilder(
          {&chat->readiness, &chat->answeringChatId, &chat->screenContext, &chat->chatMode, &chat->modeCost},
          [this](BuildScope &scope) { buildComposer(scope); }, parent)
    , m_chat(chat)
    , m_openAiSettings(std::move(openAiSettings))
{
    setObjectName(QStringLiteral("chatComposer"));
    // The mode switches' tips give the cost: it is read from the first composer on.
    chat->watchModeCost();
}

// Looked up on each call rather than stored, since the notice can take the holder's place. The key
// must match the one in buildComposer().
ComposerBox *ChatComposer::box() const
{
    QWidget *holder = childByKey(QStringLiteral("chatComposerBody/holder"));
    return holder ? holder->findChild<ComposerBox *>() : nullptr;
}

void ChatComposer::buildComposer(BuildScope &scope)
{
    if (m_chat->isDisposed())
        return;
    const ChatReadiness readiness = m_chat->readiness.value();
    if (readiness.state != EChatReadiness::ready) {
        // State and connection name are both in the key, so a change of either makes a new notice
        // with fresh text. State 2 with a connection named Home gives "notReady/2Home".
        const QString key =
            QStringLiteral("notReady/") + QString::number(int(readiness.state)) + readiness.connectionName;
        scope.child<ChatNotReadyNotice>(
            key, [this, readiness] { return new ChatNotReadyNotice(readiness, m_openAiSettings, this); });
        return;
    }
    auto *holder = scope.child<QWidget>(QStringLiteral("chatComposerBody/holder"), [this] {
        auto *padded = new QWidget(this);
        auto *layout = new QVBoxLayout(padded);
        layout->setContentsMargins(12, 6, 12, 12);
        layout->addWidget(new ComposerBox(m_chat, padded));
        return padded;
    });
    // A box just made has refreshed itself in its constructor; for one kept from an earlier build,
    // this call brings in the changed values.
    if (auto *box = holder->findChild<ComposerBox *>())
        box->refresh();
}

} // namespace quorvel
