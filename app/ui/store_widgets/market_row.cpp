/*
 * Shows one market as a checkbox with a subtitle under it and room for an extra widget at the end.
 * A click on the box and a click elsewhere on the row both end in one flipped() signal, while
 * setTicked() changes the box silently. The subtitle's colour is taken again on each show and
 * palette change.
 */
#include "app/ui/store_widgets/market_row.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString subtitleOf(const QString &code, const QString &note)
{
    QString subtitle = marketLanguageLabel(code);
    // The separator comes only with a note, so a row without one does not end in a dangling dot.
    if (!note.isEmpty())
        subtitle += QStringLiteral(" · ") + note;
    return subtitle;
}

} // namespace

MarketRow::MarketRow(const QString &code, const QString &note, QWidget *parent)
    : QWidget(parent)
    , m_code(code)
    , m_box(new QCheckBox(marketFlagAndName(code), this))
    , m_subtitle(new QLabel(subtitleOf(code, note), this))
    , m_line(new QHBoxLayout(this))
{
    setObjectName(code);
    m_box->setObjectName(code);
    m_box->setFont(LogicalFont(13).font());
    m_subtitle->setFont(LogicalFont(12).font());
    // Plain text keeps a note that contains markup characters from being read as rich text.
    m_subtitle->setTextFormat(Qt::PlainText);
    if (!note.isEmpty())
        m_subtitle->setWordWrap(true); // a long reason goes on below, not out of the panel
    // Under the box's text, not under the box.
    m_subtitle->setContentsMargins(m_box->iconSize().width() + 10, 0, 0, 0);
    takeColours();

    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    lines->addWidget(m_box);
    lines->addWidget(m_subtitle);
    m_line->setContentsMargins(0, 4, 4, 4);
    m_line->setSpacing(8);
    m_line->addLayout(lines, 1);
    // A click on the box, a key on it or a tap on the row: one flip each.
    connect(m_box, &QCheckBox::clicked, this, &MarketRow::flipped);
}

void MarketRow::takeColours()
{
    followTextColour(m_subtitle, paletteTextSecondary);
}

void MarketRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        takeColours();
    QWidget::changeEvent(event);
}

void MarketRow::showEvent(QShowEvent *event)
{
    takeColours();
    QWidget::showEvent(event);
}

bool MarketRow::isTicked() const
{
    return m_box->isChecked();
}

void MarketRow::setTicked(bool ticked)
{
    m_box->setChecked(ticked); // `clicked` is the user's only
}

void MarketRow::setEndWidget(QWidget *widget)
{
    // Without this check, passing the present widget again would delete it and then add it back.
    if (widget == m_end)
        return;
    // The row owns its end widget: the old one is destroyed, and null just leaves the place empty.
    delete m_end;
    m_end = widget;
    if (m_end) {
        m_end->setParent(this);
        m_line->addWidget(m_end, 0, Qt::AlignVCenter);
        // setParent() hides a widget, so it has to be shown again.
        m_end->show();
    }
}

void MarketRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the row does nothing, so a press can be called off by dragging away; a
    // disabled box disables the whole row.
    if (event->button() == Qt::LeftButton && m_box->isEnabled() && rect().contains(event->position().toPoint())) {
        m_box->setChecked(!m_box->isChecked());
        // setChecked() does not raise the box's clicked(), so the signal is sent by hand, after
        // the change, with the new state.
        emit flipped(m_box->isChecked());
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace quorvel
