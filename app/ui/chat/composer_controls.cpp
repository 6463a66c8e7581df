/*
 * Builds three small widgets of the composer: a notice with a settings button, a chip telling what
 * the AI sees, and a toggle with an icon. None of them asks the chat anything: a readiness, a
 * label or an on/off state is passed in, and texts, icon and fill follow from it. The notice is
 * set once by its constructor, while the chip and the switch are updated through setContext and
 * setState.
 */
#include "app/ui/chat/composer_controls.h"

#include "app/texts/translations.h"
#include "app/ui/chat/chat_look.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/shared/translation_provider.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

namespace {

struct NoticeTexts
{
    QString title;
    QString note;
};

NoticeTexts noticeTextsOf(const ChatReadiness &readiness, const texts::Translations &texts)
{
    // There is no default case, so a compiler can warn when a new state is left out. The ready
    // state has nothing to explain and yields two empty texts.
    switch (readiness.state) {
    case EChatReadiness::off:
        return {texts.chat().offTitle(), texts.chat().offNote()};
    case EChatReadiness::noModel:
        return {texts.chat().noModelTitle(), texts.chat().noModelNote()};
    case EChatReadiness::noKey:
        return {texts.chat().noKeyTitle(), texts.chat().noKeyNote({readiness.connectionName})};
    case EChatReadiness::ready:
        break;
    }
    return {};
}

} // namespace

ChatNotReadyNotice::ChatNotReadyNotice(const ChatReadiness &readiness, std::function<void()> openSettings,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chatNotReady"));
    const texts::Translations &texts = texts::uiTextsOf(parent ? parent : this);
    // Title and note are worked out once here; another readiness needs a new notice.
    const NoticeTexts shown = noticeTextsOf(readiness, texts);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(4);
    m_title = new ChatText(shown.title, 13.5, 600, &paletteText, this);
    m_note = new ChatText(shown.note, 12.5, 400, &paletteTextSecondary, this);
    m_button = new PillButton(texts.common().openSettings(), std::move(openSettings), {}, this);
    m_button->setObjectName(QStringLiteral("chatOpenSettings"));
    column->addWidget(m_title);
    column->addWidget(m_note);
    column->addSpacing(6);
    column->addWidget(m_button, 0, Qt::AlignLeft);
}

QString ChatNotReadyNotice::title() const
{
    return m_title->text();
}

QString ChatNotReadyNotice::note() const
{
    return m_note->text();
}

ChatContextChip::ChatContextChip(QWidget *parent)
    : QWidget(parent)
    , m_eye(new IconMark(AppIcon::eye, 14, &paletteTextSecondary, this))
    , m_label(new ChatText(QString(), 11.5, 400, &paletteTextSecondary, this))
    , m_hint(new HoverHint(this))
{
    setObjectName(QStringLiteral("chatContextChip"));
    // One line in the composer's row; the whole label reads in the hint.
    m_label->setMaxLines(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(6);
    row->addWidget(m_eye, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1);
    // The row may squeeze or widen the chip, but its height stays that of its size hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ChatContextChip::setContext(const QString &label, bool withData)
{
    // The flag has to be stored before eye() is called below, because eye() picks the icon from
    // it.
    m_withData = withData;
    m_label->setText(label);
    m_eye->setIcon(eye());
    const texts::Translations &texts = texts::uiTextsOf(this);
    m_hint->setText(withData ? texts.chat().sees({label}) : texts.chat().seesNoData({label}));
}

QString ChatContextChip::label() const
{
    return m_label->text();
}

AppIcon ChatContextChip::eye() const
{
    return m_withData ? AppIcon::eye : AppIcon::hidden;
}

void ChatContextChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteSelectedFill(this));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

ChatModeSwitch::ChatModeSwitch(AppIcon icon, std::function<void()> onTap, QWidget *parent)
    : PressableControl(std::move(onTap), parent)
    , m_icon(icon)
    , m_fill(qRgba(0, 0, 0, 0), std::chrono::milliseconds(200), this)
    , m_hint(new HoverHint(this))
{
    // The switch never takes more or less room than its box and halo, whatever the layout offers.
    setFixedSize(sizeHint());
    connect(&m_fill, &AnimatedColour::changed, this, qOverload<>(&QWidget::update));
}

QSize ChatModeSwitch::sizeHint() const
{
    // The 26 pixel box plus a margin on both sides, where the focus halo finds room.
    return QSize(side + 2 * haloMargin, side + 2 * haloMargin);
}

void ChatModeSwitch::setState(bool on, const QString &tooltip)
{
    // Off is a fully transparent fill, so switching fades the box in and out instead of changing
    // between two solid colours.
    const QRgb target = on ? paletteSelectedFill(this).rgba() : qRgba(0, 0, 0, 0);
    // The first state, and one set while the switch is hidden, applies at once, so nothing fades
    // when the composer appears. A repeated call with the same state on a visible switch leaves a
    // running fade alone.
    if (!m_started || !isVisible())
        m_fill.jumpTo(target);
    else if (m_on != on)
        m_fill.animateTo(target);
    m_started = true;
    // Stored after the comparison above, which needs the previous state.
    m_on = on;
    m_hint->setText(tooltip);
    // The switch paints an icon and no text, so the tooltip doubles as its name for screen
    // readers.
    setAccessibleName(tooltip);
    update();
}

QColor ChatModeSwitch::iconColour() const
{
    // The icon takes its new colour at once, while the fill behind it needs 200 ms.
    return m_on ? paletteText(this) : paletteMuted(this);
}

void ChatModeSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(m_fill.current()));
    painter.drawRoundedRect(box, 7, 7);
    const double icon = 16;
    paintIcon(painter, m_icon, QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon),
              iconColour());
    paintFocusHalo(painter);
}

} // namespace quorvel
