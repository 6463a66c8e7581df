#include "app/ui/settings_page/wrapped_label.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"

#include <QEvent>

namespace quorvel {

WrappedLabel::WrappedLabel(double pixels, int weight, PaletteRole role, double lineHeight, QWidget *parent)
    : QLabel(parent)
    , m_role(role)
    , m_lineHeight(lineHeight)
{
    setFont(LogicalFont(pixels, weight).font());
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Taps go to the row the text lies in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    takeColour();
}

void WrappedLabel::setRichText(const QString &html)
{
    setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>").arg(qRound(m_lineHeight * 100)).arg(html));
}

void WrappedLabel::setFixedColour(std::optional<QColor> colour)
{
    m_fixed = std::move(colour);
    takeColour();
}

QColor WrappedLabel::textColour() const
{
    return m_fixed.value_or(paletteOf(this).colour(m_role));
}

void WrappedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        takeColour();
    QLabel::changeEvent(event);
}

void WrappedLabel::takeColour()
{
    if (m_taking)
        return;
    const QColor colour = textColour();
    if (palette().color(QPalette::WindowText) == colour)
        return;
    m_taking = true;
    QPalette own = palette();
    own.setColor(QPalette::WindowText, colour);
    setPalette(own);
    m_taking = false;
}

} // namespace quorvel
