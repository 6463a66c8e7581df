#pragma once
// A long text folded to its first lines, the last cut short with an ellipsis, and under
// it "Show all", which unfolds it for good. A text that fits shows whole, without the
// button.
#include <QWidget>

namespace quorvel {

class CutTextLabel;
class PillButton;

class FoldedText : public QWidget
{
    Q_OBJECT
public:
    FoldedText(const QString &text, int lines, QWidget *parent = nullptr);

    CutTextLabel *label() const { return m_label; }
    PillButton *showAllButton() const { return m_showAll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CutTextLabel *m_label;
    PillButton *m_showAll;
};

} // namespace quorvel
