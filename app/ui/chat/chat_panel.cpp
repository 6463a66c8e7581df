/*
 * Lays out the chat panel as a header, a divider, the feed and the composer, and holds the
 * switcher that the header opens. The header's title, plus button and dot follow the controller's
 * shared values, so a click only calls the controller and the display changes when those values
 * signal. The switcher is a layer built afresh on each opening from the chats of that moment;
 * picking a row opens a chat and closes the layer. Deleting goes from the row through the layer's
 * callback to a confirmation coroutine, which asks the controller to delete only after a yes.
 */
#include "app/ui/chat/chat_panel.h"

#include "app/core/controllers/chat_controller.h"
#include "app/core/util/clock.h"
#include "app/texts/translations.h"
#include "app/ui/chat/chat_composer.h"
#include "app/ui/chat/chat_feed.h"
#include "app/ui/chat/chat_look.h"
#include "app/ui/chat/chat_times.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/divider.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/marks/unread_dot.h"
#include "app/ui/shared/translation_provider.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int pickerWidth = 300;

// The switcher's button: the open chat's title, a fold mark and the dot of another
// chat's unseen answer.
class PickerButton : public PressableControl
{
public:
    PickerButton(std::function<void()> action, QWidget *parent) : PressableControl(std::move(action), parent) {}

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(10); }
    // Paints no background unless hovered, so the header's own surface shows through at rest.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isHovered()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(paletteHover(this));
            painter.drawRoundedRect(boxRect(), 10, 10);
        }
        paintFocusHalo(painter);
    }
};

// The menu's panel on the popover surface.
class PickerMenu : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The half-pixel inset keeps the 1-pixel border on whole pixels and inside the widget, where
    // it would otherwise be clipped at the edges.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(paletteBorder(this), 1));
        painter.setBrush(palettePopoverSurface(this));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

// The whole row runs open, while remove belongs to the small button at its end. Time and button
// share that end: the time shows at rest and the button under the pointer.
ChatListRow::ChatListRow(const Chat &chat, bool unread, const QString &time, std::function<void()> open,
                         std::function<void()> remove, QWidget *parent)
    : PressableControl(std::move(open), parent)
{
    setObjectName(QStringLiteral("chatRow/") + chat.id);
    const texts::Translations &texts = texts::uiTextsOf(parent ? parent : this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 6, 7);
    row->setSpacing(8);
    auto *title = new ChatText(chat.title, 13, 400, &paletteText, this);
    title->setMaxLines(2);
    // The label must not take the pointer, or clicks on the title would miss the row.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title, 1);
    if (unread) {
        auto *dot = new UnreadDot(false, this);
        dot->setObjectName(QStringLiteral("chatRowDot"));
        row->addWidget(dot, 0, Qt::AlignVCenter);
    }
    m_time = new ChatText(time, 11, 400, &paletteTextSecondary, this);
    m_time->setObjectName(QStringLiteral("chatRowTime"));
    m_time->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A wrapped time would make the row taller; kept on one line, it leaves the title to give way.
    m_time->setWordWrap(false);
    row->addWidget(m_time, 0, Qt::AlignVCenter);
    m_delete =
        new SquareIconButton(AppIcon::remove, texts.chat().deleteChat(), std::move(remove), 22, std::nullopt, this);
    m_delete->setObjectName(QStringLiteral("chatRowDelete"));
    // Starts hidden to match a row without the pointer; enterEvent and leaveEvent swap it with the
    // time from then on.
    m_delete->hide();
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
}

QWidget *ChatListRow::timeLabel() const
{
    return m_time;
}

// Hiding one before showing the other means the layout never has to fit both. The base handler
// runs too, since paintEvent relies on the hover state.
void ChatListRow::enterEvent(QEnterEvent *event)
{
    PressableControl::enterEvent(event);
    m_time->hide();
    m_delete->show();
}

void ChatListRow::leaveEvent(QEvent *event)
{
    PressableControl::leaveEvent(event);
    m_delete->hide();
    m_time->show();
}

void ChatListRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovered()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteSelectedFill(this));
        painter.drawRoundedRect(boxRect(), 8, 8);
    }
    paintFocusHalo(painter);
}

// Builds the list once, in this order: a new-chat row if a listed chat is open, then the remaining
// chats under age headings. The open chat itself is left out. Changes made while the layer is up
// do not reach it.
ChatPickerLayer::ChatPickerLayer(QWidget *anchor, ChatController *chat, std::function<void(const Chat &)> confirmDelete)
    : OverlayLayer(anchor, Kind::modal)
    , m_anchor(anchor)
    , m_menu(new PickerMenu(this))
{
    setObjectName(QStringLiteral("chatPickerLayer"));
    m_menu->setObjectName(QStringLiteral("chatPicker"));
    const texts::Translations &texts = texts::uiTextsOf(anchor);
    auto *outer = new QVBoxLayout(m_menu);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(m_menu);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, so long titles wrap or are cut instead of scrolling
    // sideways; only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Made inside the layer, so its rows find the window's language.
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    // Row actions run later, when the controller may be gone; the guard then skips the call but
    // the layer still closes.
    QPointer<ChatController> guard(chat);
    const std::optional<QString> open = chat->openChatId.value();
    // An open id missing from the list counts as a new chat, the same reading as in
    // ChatHeader::refresh, so no row is offered for what is already on screen.
    const bool openListed = open &&
        std::any_of(chat->chats.value().begin(), chat->chats.value().end(),
                    [&](const Chat &c) { return c.id == *open; });
    if (openListed) {
        auto *fresh = new ChatListRow(
            Chat{QString(), texts.chat().newChat(), {}, {}}, false, QString(),
            [this, guard] {
                if (guard)
                    guard->openChat(std::nullopt);
                dismiss();
            },
            {}, body);
        // Replaces the name the row made from the empty id, which would be just the prefix.
        fresh->setObjectName(QStringLiteral("chatPickerNew"));
        // There is nothing to delete here and the action is empty, so the button must not be
        // clickable when hovering shows it.
        fresh->deleteButton()->setEnabled(false);
        column->addWidget(fresh);
    }
    std::vector<Chat> others;
    for (const Chat &listed : chat->chats.value())
        if (listed.id != open)
            others.push_back(listed);
    if (others.empty()) {
        auto *none = new ChatText(texts.chat().noChats(), 11, 600, &paletteMuted, body);
        none->setContentsMargins(10, 6, 10, 6);
        column->addWidget(none);
    }
    // One moment for all rows, so headings and times agree even if midnight passes while the list
    // is built.
    const QDateTime now = appClock().now();
    // Indexed by int(group) below, so the order must match the values of ChatAge; reordering
    // either one would mislabel the groups.
    const QString groupLabels[] = {texts.chat().today(), texts.chat().yesterday(), texts.chat().earlier()};
    // One pass over the chats per group, keeping their order within it. The heading is added at
    // the first match only, so chats from today and last month give two headings and no empty one
    // for yesterday.
    for (ChatAge group : {ChatAge::today, ChatAge::yesterday, ChatAge::earlier}) {
        bool labelled = false;
        for (const Chat &other : others) {
            if (dayAgeGroup(other.updatedAt, now) != group)
                continue;
            if (!labelled) {
                auto *label = new ChatText(groupLabels[int(group)], 11, 700, &paletteMuted, body);
                label->setObjectName(QStringLiteral("chatAge/") + QString::number(int(group)));
                label->setContentsMargins(10, 8, 10, 2);
                column->addWidget(label);
                labelled = true;
            }
            const QString id = other.id;
            column->addWidget(new ChatListRow(
                other, chat->unreadChats.value().contains(id), chatTimeText(other.updatedAt, now),
                [this, guard, id] {
                    if (guard)
                        guard->openChat(id);
                    dismiss();
                },
                [this, confirmDelete, other] {
                    dismiss();
                    confirmDelete(other);
                },
                body));
        }
    }
    // Takes up spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    relayout();
}

// Includes the new-chat row when there is one, so the count can exceed the number of listed chats.
QList<ChatListRow *> ChatPickerLayer::rows() const
{
    return m_menu->findChildren<ChatListRow *>();
}

void ChatPickerLayer::dismiss()
{
    close();
}

// Places the menu 4 pixels under the anchor, kept within the overlay. In an area of 1000 by 700
// with the anchor's lower left at (780, 50), left is 1000 - 300 - 8 = 692, and a menu wanting 904
// pixels gets 700 - 50 - 12 = 638 and scrolls.
void ChatPickerLayer::relayout()
{
    if (!m_anchor || !overlay())
        return;
    const QRect area = overlay()->area();
    const QPoint below = m_anchor->mapTo(m_anchor->window(), QPoint(0, m_anchor->height() + 4));
    const int height = std::min(m_menu->sizeHint().height() + 4, area.height() - below.y() - 12);
    // The inner max keeps the upper bound from falling below 8 in a narrow window; std::clamp is
    // undefined when its bounds are reversed.
    const int left = std::clamp(below.x(), 8, std::max(8, area.width() - pickerWidth - 8));
    m_menu->setGeometry(left, below.y(), pickerWidth, std::max(80, height));
}

// A press outside the menu closes the layer. It is accepted in either case, so the same press does
// not pass on to a parent widget.
void ChatPickerLayer::mousePressEvent(QMouseEvent *event)
{
    if (!m_menu->geometry().contains(event->position().toPoint()))
        dismiss();
    event->accept();
}

void ChatPickerLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    OverlayLayer::keyPressEvent(event);
}

// Labels and tooltips are set once here, while the title, the plus button's state and the dot are
// left to refresh, called at the end to give them their first values.
ChatHeader::ChatHeader(ChatController *chat, QWidget *parent) : QWidget(parent), m_chat(chat)
{
    setObjectName(QStringLiteral("chatHeader"));
    const texts::Translations &texts = texts::uiTextsOf(parent ? parent : this);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("chatHeaderTop"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 6);
    outer->addWidget(top);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    m_picker = new PickerButton([this] { togglePicker(); }, top);
    m_picker->setObjectName(QStringLiteral("chatPickerButton"));
    new HoverHint(m_picker, texts.chat().chats());
    auto *pickerRow = new QHBoxLayout(m_picker);
    pickerRow->setContentsMargins(9, 6, 9, 6);
    pickerRow->setSpacing(4);
    m_title = new ChatText(QString(), 14, 600, &paletteText, m_picker);
    m_title->setWordWrap(false);
    // Shortens a long title with "…" so it cannot push the buttons out of the row.
    m_title->setMaxLines(1);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    pickerRow->addWidget(m_title, 1);
    auto *fold = new IconMark(AppIcon::dropDown, 17, &paletteTextSecondary, m_picker);
    fold->setAttribute(Qt::WA_TransparentForMouseEvents);
    pickerRow->addWidget(fold);
    m_dot = new UnreadDot(false, m_picker);
    m_dot->setObjectName(QStringLiteral("chatPickerDot"));
    pickerRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(m_picker, 1);

    auto *beta = new TagBadge(texts.common().beta(), std::nullopt, top);
    beta->setObjectName(QStringLiteral("chatBeta"));
    new HoverHint(beta, texts.chat().betaNote());
    row->addWidget(beta, 0, Qt::AlignVCenter);
    m_newChat = new SquareIconButton(
        AppIcon::plus, texts.chat().newChat(), [chat] { chat->openChat(std::nullopt); }, 28, std::nullopt, top);
    m_newChat->setObjectName(QStringLiteral("chatNew"));
    row->addWidget(m_newChat);
    m_close = new SquareIconButton(
        AppIcon::close, texts.chat().close(), [chat] { chat->setChatPanelOpen(false); }, 28, std::nullopt, top);
    m_close->setObjectName(QStringLiteral("chatClose"));
    row->addWidget(m_close);

    // Exactly the values refresh reads; one read there but not listed here would leave the header
    // stale.
    for (SharedValueBase *value :
         std::initializer_list<SharedValueBase *>{&chat->chats, &chat->openChatId, &chat->unreadChats})
        connect(value, &SharedValueBase::changed, this, &ChatHeader::refresh);
    refresh();
}

// Finds the open chat in the list. With no open id, or an id not listed, it shows the new-chat
// title and disables the plus button, since a new chat is already on screen.
void ChatHeader::refresh()
{
    if (m_chat->isDisposed())
        return;
    const texts::Translations &texts = texts::uiTextsOf(this);
    const std::optional<QString> open = m_chat->openChatId.value();
    std::optional<Chat> shown;
    for (const Chat &listed : m_chat->chats.value())
        if (open && listed.id == *open)
            shown = listed;
    m_title->setText(shown ? shown->title : texts.chat().newChat());
    m_newChat->setEnabled(shown.has_value());
    // Works on a copy, so dropping the open chat leaves the controller's set alone. With a and b
    // unread and a open, b remains and the dot shows; with only a unread it hides.
    QSet<QString> unread = m_chat->unreadChats.value();
    if (open)
        unread.remove(*open);
    m_dot->setVisible(!unread.isEmpty());
}

QString ChatHeader::shownTitle() const
{
    return m_title->text();
}

// isVisible also depends on the ancestors, so this is false while the header itself is not shown,
// whatever is unread.
bool ChatHeader::showsUnreadDot() const
{
    return m_dot->isVisible();
}

// The same button opens and closes the menu. The delete callback holds guarded pointers to the
// header and the controller, because it can run after either is gone, and then does nothing.
void ChatHeader::togglePicker()
{
    if (m_layer && m_layer->isVisible()) {
        m_layer->dismiss();
        return;
    }
    QPointer<ChatController> chat(m_chat);
    QPointer<QWidget> self(this);
    m_layer = new ChatPickerLayer(m_picker, m_chat, [self, chat](const Chat &summary) {
        if (self && chat)
            QCoro::connect(confirmDeleteChat(self, chat, summary), chat.data(), [] {});
    });
    m_layer->show();
}

// The feed has the only stretch, so it takes all the height the header and composer leave.
ChatPanel::ChatPanel(ChatController *chat, ChatPanelActions actions, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chatPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new ChatHeader(chat, this);
    column->addWidget(m_header);
    auto *line = new QWidget(this);
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("chatDivider"));
    // Left unfilled so that the panel's own painting shows through it; the widget only reserves
    // the one-pixel strip.
    line->setAutoFillBackground(false);
    column->addWidget(line);
    m_feed = new ChatFeed(chat, ChatFeedActions{actions.openLink}, this);
    column->addWidget(m_feed, 1);
    auto openSettings = actions.openAiSettings;
    QPointer<ChatPanel> self(this);
    m_composer = new ChatComposer(
        chat,
        [self, openSettings] {
            if (self && openSettings)
                openSettings(self);
        },
        this);
    column->addWidget(m_composer);
}

// Fills the background first, then the divider's strip over it. The divider is a direct child, so
// its geometry is already in the panel's coordinates. Both colours are looked up at each paint.
void ChatPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), paletteBackground(this));
    // The line under the header.
    if (QWidget *line = findChild<QWidget *>(QStringLiteral("chatDivider")))
        painter.fillRect(line->geometry(), paletteBorder(this));
}

// Takes the chat by value because the coroutine is suspended while the dialog is open, and a
// reference could outlive the caller's object. The controller is held through a guard for the same
// reason.
QCoro::Task<void> confirmDeleteChat(QWidget *context, ChatController *chat, Chat summary)
{
    QPointer<ChatController> guard(chat);
    const texts::Translations &texts = texts::uiTextsOf(context);
    auto *note = new ChatText(texts.chat().deleteNote(), 13, 400, &paletteTextSecondary);
    ConfirmRequestLabels labels;
    labels.title = texts.chat().deleteTitle({summary.title});
    labels.confirmLabel = texts.common().delete_();
    labels.cancelLabel = texts.common().cancel();
    const bool confirmed = co_await askToConfirm(context, note, labels);
    // Checked only after the wait, during which the controller may have been destroyed or
    // disposed. A cancelled question ends here with nothing changed.
    if (confirmed && guard && !guard->isDisposed())
        co_await guard->deleteChat(summary.id);
}

} // namespace quorvel
