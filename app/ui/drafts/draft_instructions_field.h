#pragma once
// The instructions for the AI of one drafting launch: a label over a plain-text field of
// four to six lines with a hint inside. What is typed goes to the AI unchanged; the
// caller trims it.
#include <QWidget>

class QPlainTextEdit;

namespace quorvel {

class DraftInstructionsField : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumLines = 4;
    static constexpr int maximumLines = 6;

    explicit DraftInstructionsField(const QString &text, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    // The text with leading and trailing white space removed.
    QString trimmedText() const;

private:
    QPlainTextEdit *m_editor;
};

} // namespace quorvel
