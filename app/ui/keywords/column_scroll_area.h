#pragma once
// The sideways scroll of a table of columns narrower than they need: it never shows a column
// in part. The scroll stops at a column's start (a press or a key moves at least one column,
// a drag goes to the nearest), and the part shown ends where the last column that fits whole
// ends; the room after it stays empty.
#include <QList>
#include <QScrollArea>

#include <functional>

namespace quorvel {

class ColumnScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit ColumnScrollArea(QWidget *parent = nullptr);

    // The columns' left edges in the content's coordinates, asked on each fit.
    void setColumnEdges(std::function<QList<int>()> edges);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();
    // Stops at the column start, the shown part ending on the last whole column.
    void stopAt(int start, const QList<int> &edges, int content);

    std::function<QList<int>()> m_edges;
    int m_stop = 0; // the column start the scroll stands at
    bool m_fitting = false;
};

} // namespace quorvel
