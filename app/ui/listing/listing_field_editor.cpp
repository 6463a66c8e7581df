/*
 * Builds one labelled input whose counter follows the text. The constructor makes either a line
 * edit or a plain text box and leaves the other pointer null, and text(), setText() and editor()
 * choose by that pointer. A change in either editor runs refreshCounter() before textEdited goes
 * out, so a listener finds the counter up to date. A palette or style change runs the same
 * refresh, since the counter's colour comes from the theme.
 */
#include "app/ui/listing/listing_field_editor.h"

#include "app/keywords/listings/listing_check.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <limits>

namespace quorvel {

namespace {

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // A label guesses its format by default, and would show a text with tags in it as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ListingFieldEditor::ListingFieldEditor(const QString &label, int limit, int lines, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , m_limit(limit)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    QLabel *title = plainLabel(label, this);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    top->addWidget(title);
    top->addStretch(1);
    m_counter = plainLabel({}, this);
    m_counter->setObjectName(QStringLiteral("listingFieldCounter"));
    top->addWidget(m_counter);
    column->addLayout(top);
    if (!hint.isEmpty()) {
        QLabel *note = plainLabel(hint, this);
        note->setWordWrap(true);
        followTextColour(note, paletteTextSecondary);
        column->addWidget(note);
    }
    if (lines <= 1) {
        m_line = new QLineEdit(this);
        // A line edit cuts at 32,767 characters by default: a longer paste is counted and
        // told over the limit, never cut short without a word.
        m_line->setMaxLength(std::numeric_limits<int>::max());
        connect(m_line, &QLineEdit::textChanged, this, [this] {
            refreshCounter();
            emit textEdited();
        });
        column->addWidget(m_line);
    } else {
        m_box = new QPlainTextEdit(this);
        m_box->setTabChangesFocus(true);
        setLines(lines);
        connect(m_box, &QPlainTextEdit::textChanged, this, [this] {
            refreshCounter();
            emit textEdited();
        });
        column->addWidget(m_box);
    }
    // Has to follow the making of the editor: with m_line null, text() reads through m_box.
    refreshCounter();
}

QString ListingFieldEditor::text() const
{
    return m_line ? m_line->text() : m_box->toPlainText();
}

void ListingFieldEditor::setText(const QString &text)
{
    // An equal text ends here, so the cursor stays and textEdited is not emitted. Any other text
    // goes through textChanged, so listeners hear of text set by code too.
    if (this->text() == text)
        return;
    if (m_line)
        m_line->setText(text);
    else
        m_box->setPlainText(text);
}

void ListingFieldEditor::setLines(int lines)
{
    if (!m_box)
        return;
    const int lineHeight = m_box->fontMetrics().lineSpacing();
    // With a line spacing of 16 and a document margin of 4, three lines give 48 + 8 + 4 = 60
    // pixels.
    m_box->setFixedHeight(lineHeight * lines + 2 * int(m_box->document()->documentMargin()) + 4);
}

int ListingFieldEditor::count() const
{
    return codePointLength(text());
}

QWidget *ListingFieldEditor::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_box);
}

void ListingFieldEditor::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshCounter();
}

void ListingFieldEditor::refreshCounter()
{
    m_counter->setText(QString::number(count()) + QStringLiteral(" / ") + QString::number(m_limit));
    QPalette colours = m_counter->palette();
    // Only a count above the limit is coloured low: at a limit of 30, "30 / 30" stays muted and
    // "31 / 30" does not.
    colours.setColor(QPalette::WindowText, isOverLimit() ? paletteScoreLow(this) : paletteMuted(this));
    m_counter->setPalette(colours);
}

} // namespace quorvel
