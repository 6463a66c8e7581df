#pragma once
// One field of the listing editor: its label, its count in code points against the
// store's limit (the low-score colour above it, else muted), an optional hint and the
// editor itself, a one-line QLineEdit or a QPlainTextEdit of some lines. Plain text only.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace quorvel {

class ListingFieldEditor : public QWidget
{
    Q_OBJECT
public:
    // lines 1: a line edit; more: a plain text edit that tall.
    ListingFieldEditor(const QString &label, int limit, int lines, const QString &hint = {}, QWidget *parent = nullptr);

    QString text() const;
    // Replaces the text (an undo step of its own); the count follows.
    void setText(const QString &text);
    void setLines(int lines);
    int limit() const { return m_limit; }
    int count() const;
    bool isOverLimit() const { return count() > m_limit; }
    QLabel *counter() const { return m_counter; }
    QWidget *editor() const;

signals:
    void textEdited();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshCounter();

    int m_limit;
    QLabel *m_counter;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_box = nullptr;
};

} // namespace quorvel
