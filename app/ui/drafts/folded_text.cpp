/*
 * Places a cut label above a button and lets the label's resize events decide whether the button
 * shows. The widget filters the label's events, since the label's width, and with it the cut, is
 * set by the layout after construction. Pressing the button unfolds the label and hides the
 * button.
 */
#include "app/ui/drafts/folded_text.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/listing/cut_text_label.h"

#include <QEvent>
#include <QVBoxLayout>

namespace quorvel {

FoldedText::FoldedText(const QString &text, int lines, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = new CutTextLabel(text, lines, this);
    followTextColour(m_label, PaletteRole::text);
    column->addWidget(m_label);
    PillButtonOptions look;
    look.padding = QMarginsF(10, 4, 10, 4);
    m_showAll = new PillButton(
        texts::currentTranslations().drafts().description().showAll(),
        [this] {
            m_label->showWhole();
            m_showAll->hide();
        },
        look, this);
    m_showAll->setObjectName(QStringLiteral("showAll"));
    // Hidden until the first resize of the label, so a text that fits never flashes the button.
    m_showAll->hide();
    column->addWidget(m_showAll, 0, Qt::AlignLeft);
    // Whether the text is cut is known once the label has its width.
    m_label->installEventFilter(this);
}

bool FoldedText::eventFilter(QObject *watched, QEvent *event)
{
    // By the time this event arrives the label already has its new size. The event is passed on,
    // not consumed, so the label still handles it.
    if (watched == m_label && event->type() == QEvent::Resize)
        m_showAll->setVisible(m_label->isCut());
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
