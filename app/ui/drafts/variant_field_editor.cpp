/*
 * Builds a labelled text field that counts its text against an optional limit and stacks findings
 * beneath it. The constructor creates either m_line or m_text, and text(), field() and the counter
 * work through whichever one exists. An edit goes to onTextChanged, which refreshes the counter
 * and then emits edited. Findings arrive separately through setFindings, and label colours are
 * stored in palettes, so followTheme has to set them again.
 */
#include "app/ui/drafts/variant_field_editor.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/listing/listing_field_row.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quorvel {

namespace {

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

} // namespace

VariantFieldEditor::VariantFieldEditor(const VariantFieldEditorLook &look, const QString &text,
                                       const QList<ListingFinding> &findings, EStore store, QWidget *parent)
    : QWidget(parent)
    , m_limit(look.limit)
    , m_store(store)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    m_label = new QLabel(look.label, this);
    m_label->setTextFormat(Qt::PlainText);
    setTextColour(m_label, paletteMuted(this));
    heading->addWidget(m_label, 1);
    // This tests whether a limit is present, not its value, so a limit of 0 still gets a counter.
    // updateCounter relies on the pairing: a non-null m_counter means that m_limit can be
    // dereferenced.
    if (m_limit) {
        m_counter = new QLabel(this);
        m_counter->setTextFormat(Qt::PlainText);
        m_counter->setObjectName(QStringLiteral("variantFieldCounter"));
        heading->addWidget(m_counter);
    }
    column->addLayout(heading);

    if (look.lines > 1) {
        m_text = new QPlainTextEdit(this);
        m_text->setPlainText(text);
        m_text->setPlaceholderText(look.hint);
        m_text->setTabChangesFocus(true);
        const QFontMetrics metrics(m_text->font());
        const QMargins margins = m_text->contentsMargins();
        // With 3 lines, a line spacing of 16, a document margin of 4, no contents margins and a
        // frame of 1, the height is 48 + 8 + 0 + 2 = 58 pixels.
        m_text->setFixedHeight(metrics.lineSpacing() * look.lines + int(m_text->document()->documentMargin() * 2) +
                               margins.top() + margins.bottom() + 2 * m_text->frameWidth());
        // Connected after setPlainText, because textChanged also fires for text set by code and
        // the initial text must not be reported as an edit.
        connect(m_text, &QPlainTextEdit::textChanged, this, &VariantFieldEditor::onTextChanged);
        column->addWidget(m_text);
    } else {
        m_line = new QLineEdit(text, this);
        m_line->setPlaceholderText(look.hint);
        // textEdited fires for the user's edits and not for setText, unlike the multi-line field's
        // textChanged.
        connect(m_line, &QLineEdit::textEdited, this, &VariantFieldEditor::onTextChanged);
        column->addWidget(m_line);
    }

    m_findingBox = new QVBoxLayout;
    m_findingBox->setSpacing(4);
    column->addLayout(m_findingBox);
    updateCounter();
    setFindings(findings);
}

QString VariantFieldEditor::text() const
{
    return m_line ? m_line->text() : m_text->toPlainText();
}

QWidget *VariantFieldEditor::field() const
{
    if (m_line)
        return m_line;
    return m_text;
}

void VariantFieldEditor::setFindings(const QList<ListingFinding> &findings)
{
    if (findings == m_findings)
        return;
    m_findings = findings;
    // Deleting a line widget also takes it out of m_findingBox. The pointers in m_lines dangle
    // from here until the list is cleared.
    qDeleteAll(m_lines);
    m_lines.clear();
    for (const ListingFinding &finding : findings) {
        auto *line = new ListingFindingLine(finding, m_store, this);
        m_findingBox->addWidget(line);
        m_lines.append(line);
    }
}

void VariantFieldEditor::followTheme()
{
    setTextColour(m_label, paletteMuted(this));
    updateCounter();
    // setFindings returns early on an equal list, so the stored one is copied and emptied first to
    // force new lines in the current colours.
    const QList<ListingFinding> findings = m_findings;
    m_findings.clear();
    setFindings(findings);
}

void VariantFieldEditor::onTextChanged()
{
    updateCounter();
    emit edited(text());
}

void VariantFieldEditor::updateCounter()
{
    if (!m_counter)
        return;
    const int length = codePointLength(text());
    m_counter->setText(QString::number(length) + QStringLiteral(" / ") + QString::number(*m_limit));
    // Text exactly at the limit still fits: with a limit of 30, a length of 30 stays muted and 31
    // takes the low-score colour.
    setTextColour(m_counter, length > *m_limit ? paletteScoreLow(this) : paletteMuted(this));
}

} // namespace quorvel
