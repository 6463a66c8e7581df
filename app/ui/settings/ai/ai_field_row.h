#pragma once

#include <QWidget>

namespace quorvel {

// A labelled line of an editor: the label in a column of its own, the field filling
// the rest, 10 of space under it. The label stands level with the field's first line
// (`line`, the field itself unless given), so that what opens or stands under that line,
// such as a list of options or a note, leaves it where it is.
class AiFieldRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int labelWidth = 132;
    AiFieldRow(const QString &label, QWidget *field, QWidget *parent = nullptr, QWidget *line = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void levelLabel();

    QWidget *m_label;
    QWidget *m_line;
    int m_textHeight = 0;
};

} // namespace quorvel
