/*
 * Adds a painted search icon, a painted shortcut label and a child clear button to the text field.
 * Label and button share the end of the line, and updateEnd() swaps them at each text change. A
 * change of text reaches m_changeAction through textChanged, while m_clearAction runs only for a
 * clear by the button or by Escape. Escape is claimed in event() first and carried out in
 * keyPressEvent(), both only while there is text.
 */
#include "app/ui/settings_page/settings_search_field.h"

#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"

#include <QKeyEvent>
#include <QPainter>

namespace quorvel {

namespace {
constexpr double iconSide = 15;
constexpr double iconInset = 12;
constexpr double textGap = 8;
constexpr double endInset = 10;
constexpr double clearSide = 22;

const LogicalFont &shortcutFont()
{
    static const LogicalFont font(11, 500);
    return font;
}
} // namespace

SettingsSearchField::SettingsSearchField(const texts::Translations &texts,
                                         std::function<void(const QString &)> changeAction,
                                         std::function<void()> clearAction, QWidget *parent)
    : TextField(parent)
    , m_changeAction(std::move(changeAction))
    , m_clearAction(std::move(clearAction))
{
    setPlaceholderText(texts.settings().search().hint());
    m_clear = new SquareIconButton(
        AppIcon::close, texts.common().clear(),
        [this] {
            // Emits textChanged, so m_changeAction has already had the empty text when
            // m_clearAction runs.
            clear();
            if (m_clearAction)
                m_clearAction();
        },
        clearSide, std::nullopt, this);
    // The shortcut's text and font never change: it is shaped here, and again only to be drawn.
    m_shortcutWidth = shortcutFont().horizontalAdvance(shortcutLabel);
    // Room for the wider of button and label, so the margin can stay fixed when they swap: a label
    // 36 wide gives 36 + 10 = 46.
    const int endRoom = int(std::max(double(clearSide), m_shortcutWidth) + endInset);
    setTextMargins(int(iconInset + iconSide + textGap) - haloRoom, 0, endRoom, 0);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        updateEnd();
        if (m_changeAction)
            m_changeAction(text);
    });
    // Nothing has changed the text yet, so the button's first state has to be set by hand.
    updateEnd();
}

QRectF SettingsSearchField::iconRect() const
{
    const QRectF box = boxRect();
    return QRectF(box.left() + iconInset, box.center().y() - iconSide / 2, iconSide, iconSide);
}

QRectF SettingsSearchField::shortcutRect() const
{
    const QRectF box = boxRect();
    const LogicalFont &font = shortcutFont();
    const double width = m_shortcutWidth;
    // Uses the width measured in the constructor, so painting does not measure the label again.
    return QRectF(box.right() - endInset - width, box.center().y() - font.height() / 2, width, font.height());
}

void SettingsSearchField::updateEnd()
{
    m_clear->setVisible(!text().isEmpty());
    update();
}

void SettingsSearchField::resizeEvent(QResizeEvent *event)
{
    TextField::resizeEvent(event);
    const QRectF box = boxRect();
    const QSize hint = m_clear->sizeHint();
    // No layout manages the button, so it is placed at each resize, about 5 (half of endInset) in
    // from the box's right edge.
    m_clear->setGeometry(int(box.right() - endInset / 2 - hint.width()), int(box.center().y() - hint.height() / 2.0),
                         hint.width(), hint.height());
}

bool SettingsSearchField::event(QEvent *event)
{
    // Holding text, the field takes Escape before a shortcut of the page sees it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && !text().isEmpty()) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which
            // keyPressEvent() then handles.
            event->accept();
            return true;
        }
    }
    return TextField::event(event);
}

void SettingsSearchField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (text().isEmpty()) {
            event->ignore(); // on to the page
            return;
        }
        clear();
        if (m_clearAction)
            m_clearAction();
        event->accept();
        return;
    }
    TextField::keyPressEvent(event);
}

void SettingsSearchField::paintEvent(QPaintEvent *event)
{
    // The base goes first, so that the icon and the label land on top of what it paints.
    TextField::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIconFromCacheWhereItLies(painter, AppIcon::search, iconRect(), paletteTextSecondary(this));
    if (text().isEmpty()) {
        const QRectF at = shortcutRect();
        painter.setPen(paletteMuted(this));
        // Text is drawn from its baseline, hence the ascent added to the top of the rectangle.
        shortcutFont().drawText(painter, QPointF(at.left(), at.top() + shortcutFont().ascent()), shortcutLabel);
    }
}

} // namespace quorvel
