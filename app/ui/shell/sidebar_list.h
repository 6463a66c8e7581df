#pragma once
// The sidebar's column of rows: the rows' widgets made near the visible part only and kept
// by key, the note when there are none, and the drag of an app or folder to a new place.
#include "app/ui/shell/sidebar_rows.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;

namespace quorvel {

class ShellController;
class ClockWait;
class DragLabel;
class OverlayLayer;

// A run of rows made once and shared by the sets that show it: a set made again after a
// change keeps the runs it did not touch, without copying their rows.
struct SidebarRowRun
{
    std::vector<SidebarRow> rows;
    QStringList keys; // treeNodeKey of each row
};
using SharedRowRun = std::shared_ptr<const SidebarRowRun>;
SharedRowRun makeSidebarRowRun(std::vector<SidebarRow> rows);

// The rows a list shows with their keys and tops, made once and shared: a list shown
// again from the same set copies nothing.
struct SidebarRowSet
{
    std::vector<SharedRowRun> runs; // what holds the rows
    std::vector<const SidebarRow *> rows; // into the runs, in order
    QStringList keys;
    std::vector<int> tops; // each row's top in the list; one more entry for the end
};
std::shared_ptr<const SidebarRowSet> makeSidebarRowSet(std::vector<SidebarRow> rows);
std::shared_ptr<const SidebarRowSet> joinSidebarRowRuns(std::vector<SharedRowRun> runs);

// The column of rows, one drop target: a press, a move past the drag distance and a release
// drag an app or folder inside the window (the feedback in the window's overlay), and drop
// it where the mark shows. A press and release without a move opens the app.
class SidebarList : public QWidget
{
    Q_OBJECT
public:
    SidebarList(ShellController *shell, QWidget *parent = nullptr);
    ~SidebarList() override;

    // How the list makes the widget of a row when the row first comes near the visible part,
    // and brings a kept widget up to date with its row.
    struct RowPieces
    {
        std::function<QWidget *(const SidebarRow &)> make;
        std::function<void(QWidget *, const SidebarRow &)> refresh;
    };
    void setRowPieces(RowPieces pieces);
    // Run before the list reads its rows: lets the owner apply changes still waiting.
    void setBeforeRead(std::function<void()> catchUp);

    // The rows to show, or none and the note. Widgets are made only for the rows in or
    // next to the visible part and kept by key: a row that goes away is hidden, one that
    // comes back is shown again.
    void showRows(std::vector<SidebarRow> rows, const QString &note = {});
    void showRows(std::shared_ptr<const SidebarRowSet> rows, const QString &note = {});
    // The rows to show, each piece keyed by its row's key, every piece made up front.
    void setRows(const std::vector<SidebarRow> &rows, const QList<QWidget *> &pieces);
    // The row's widget, made now when it has none yet; null for a key not shown.
    QWidget *rowWidget(const QString &key) const;
    std::optional<SidebarRow> rowOf(const QString &key) const;
    QStringList keys() const { return m_set->keys; }
    // The row's box in the list, empty for a key not shown.
    QRect rowBox(const QString &key) const;
    QString noteText() const;
    // The widgets the list holds now, shown or kept hidden.
    int pieceCount() const { return int(m_pieces.size()); }
    static int heightOfRow(const SidebarRow &row);
    static constexpr int sideSpace = 12;

    bool isDragging() const { return m_dragged.has_value(); }
    // While a drag holds the pointer near the list's visible top or bottom, the list scrolls
    // by the pointer's overreach, at most this much a step, one step each stepTime.
    static constexpr int scrollStep = 20;
    static constexpr int scrollStepTime = 20; // ms
    static constexpr int scrollProbe = 48; // the square around the pointer that must stay inside
    // The drop mark shown now: the row's key and where the item would go.
    std::optional<QString> markedKey() const { return m_mark ? std::optional(m_mark->key) : std::nullopt; }
    std::optional<TreeDropPosition> markedPosition() const
    {
        return m_mark ? std::optional(m_mark->position) : std::nullopt;
    }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Mark
    {
        QString key;
        bool lowerHalf = false;
        TreeDropPosition position = TreeDropPosition::before;
    };

    void catchUp() const;
    int indexOf(const QString &key) const;
    QRect boxAt(qsizetype index) const;
    // Gives every row near the visible part its widget at its place, hides the others.
    void placeRows();
    void dropFarPieces();
    QWidget *pieceAt(qsizetype index);
    QString draggedKey() const;
    // True when the list changed size (and so placed its rows).
    bool fitHeight();
    QString keyAt(const QPoint &point) const;
    void startDrag();
    void updateMark(const QPoint &point);
    // Shows the mark (or none), painting again only the boxes it leaves and takes.
    void setMark(const std::optional<Mark> &mark);
    QRect markBox() const;
    void endDrag(bool drop);
    // Puts the drag label and its layer at the pointer.
    void moveDragLabel(const QPoint &globalPointer);
    void dimDraggedRow();
    // Scrolls one step when the pointer's square reaches past a visible edge; true when it did.
    bool scrollStepTowardsPointer();
    QScrollArea *scrollArea() const;

    ShellController *m_shell;
    std::shared_ptr<const SidebarRowSet> m_set;
    QHash<QString, QPointer<QWidget>> m_pieces;
    QList<QPointer<QWidget>> m_placed; // the pieces shown now
    RowPieces m_makers;
    std::function<void()> m_catchUp;
    QLabel *m_note = nullptr;
    QPointer<QWidget> m_watchedViewport;
    std::optional<QPoint> m_pressAt;
    QString m_pressKey;
    std::optional<SidebarItem> m_dragged;
    std::optional<Mark> m_mark;
    QRect m_markBox; // where the mark was painted last
    QPointer<OverlayLayer> m_feedback;
    QPointer<DragLabel> m_label;
    std::optional<QPoint> m_pointerInView; // in the scroll area's viewport
    ClockWait *m_scrollWait = nullptr;
};

} // namespace quorvel
