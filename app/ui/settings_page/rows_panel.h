#pragma once

// Rows stacked and stretched to the width on the app's rounded panel of the faint fill, with
// no inner padding. Between two rows the panel may leave a one-pixel gap where it draws a
// divider: a line in the border colour from its indent to 18 before the right edge. The panel
// draws its ground and dividers in the colours the theme has when it paints.

#include <QList>
#include <QWidget>

class QSpacerItem;
class QVBoxLayout;

namespace quorvel {

class RowsPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int noDivider = -1;
    static constexpr int dividerRightInset = 18;
    static constexpr int plainDividerIndent = 18;
    static constexpr int iconDividerIndent = 62; // past the 30-wide icon a row begins with

    // dividerIndents holds, for each row but the first, the indent of the divider above it or
    // noDivider; missing ones are noDivider.
    explicit RowsPanel(const QList<QWidget *> &rows, const QList<int> &dividerIndents = {}, QWidget *parent = nullptr);

    static constexpr double cornerRadius = 16;

    QList<QWidget *> rows() const { return m_rows; }
    // Shows or hides the divider above the row (one it has); a hidden one leaves no gap.
    void setDividerShown(int row, bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Divider
    {
        int row = 0;
        int indent = 0;
        QSpacerItem *gap = nullptr;
        bool shown = true;
    };

    QList<QWidget *> m_rows;
    QList<Divider> m_dividers;
    QVBoxLayout *m_column;
};

} // namespace quorvel
