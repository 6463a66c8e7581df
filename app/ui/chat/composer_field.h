#pragma once

#include <QCoroTask>
#include <QPlainTextEdit>

#include <functional>

namespace quorvel {

// The chat's message field: one line high when empty, growing with its text up to six
// lines, then scrolling. Enter sends (not the keypad's, and not while an input method is
// composing); Shift+Enter starts a new line.
class ComposerField : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int maxLines = 6;

    explicit ComposerField(QWidget *parent = nullptr);

    int visibleLines() const { return m_lines; }

signals:
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();
    bool m_composing = false;
    int m_lines = 1;
};

// Sends the field's text: the field empties at once, and when the send fails the text
// comes back, unless the user has typed something new meanwhile.
QCoro::Task<void> sendComposerText(ComposerField *field, std::function<QCoro::Task<bool>(QString)> send);

} // namespace quorvel
