/*
 * Keeps the message field as high as its wrapped text and turns Enter into a send request. Changes
 * of text, font and size lead to fitHeight, which counts laid-out lines and fixes the height.
 * sendComposerText empties the field, waits for the send and restores the text on failure.
 */
#include "app/ui/chat/composer_field.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>

namespace quorvel {

ComposerField::ComposerField(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(this, &QPlainTextEdit::textChanged, this, &ComposerField::fitHeight);
    fitHeight();
}

void ComposerField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return && !(event->modifiers() & Qt::KeypadModifier);
    if (enter && !(event->modifiers() & Qt::ShiftModifier) && !m_composing) {
        event->accept();
        emit sendRequested();
        return;
    }
    if (enter && (event->modifiers() & Qt::ShiftModifier)) {
        // A line break, whatever the platform makes of Shift+Return.
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerField::inputMethodEvent(QInputMethodEvent *event)
{
    // While this is set, Return confirms the composed text and must not send.
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

void ComposerField::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeight();
}

void ComposerField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A narrower field wraps into more lines.
    fitHeight();
}

void ComposerField::fitHeight()
{
    int lines = 0;
    // A block not laid out yet reports no lines and counts as one: blocks of 1, 4 and 0 lines make
    // 6.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    m_lines = std::clamp(lines, 1, maxLines);
    // Below six lines the whole text shows: a scroll bar would only take room.
    setVerticalScrollBarPolicy(lines > maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int margins = int(document()->documentMargin() * 2) + contentsMargins().top() + contentsMargins().bottom();
    const int height = fontMetrics().lineSpacing() * m_lines + margins;
    // Setting a height resizes the field, which calls this method again; the test ends that loop
    // once the height fits and is fixed.
    if (height != this->height() || minimumHeight() != maximumHeight())
        setFixedHeight(height);
}

QCoro::Task<void> sendComposerText(ComposerField *field, std::function<QCoro::Task<bool>(QString)> send)
{
    // The field may be destroyed while the send is awaited; the guard then turns null.
    QPointer<ComposerField> guard(field);
    const QString text = field->toPlainText();
    if (text.trimmed().isEmpty())
        co_return;
    field->clear();
    const bool sent = co_await send(text);
    if (!sent && guard && guard->toPlainText().isEmpty())
        guard->setPlainText(text);
}

} // namespace quorvel
