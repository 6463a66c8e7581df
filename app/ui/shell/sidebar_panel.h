#pragma once
// The open sidebar: a header with the sidebar toggle and the product's name, the search
// field, the list of folders, groups and apps, and the footer (task status, settings). It reads the shell
// controller and changes data only through it.
#include "app/ui/shell/sidebar_header.h"
#include "app/ui/shell/sidebar_rows.h"

#include <QHash>
#include <QImage>
#include <QUrl>
#include <QLineEdit>
#include <QPointer>
#include <QStaticText>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QPainter;
class QScrollArea;

namespace quorvel {

class ShellController;

// One line of text cut to a width with an ellipsis, laid out once and drawn as laid out
// until the text, font or width change.
class CutLine
{
public:
    // The text as shown: line breaks become spaces, the end cut with an ellipsis to fit.
    const QString &shown(const QString &text, const QFont &font, int width);
    // Draws it vertically centred in the box, from the box's left.
    void draw(QPainter &painter, const QRect &box, const QString &text, const QFont &font);

private:
    QString m_text;
    QFont m_font;
    int m_width = -1;
    QString m_shown;
    QStaticText m_laidOut;
    int m_lineHeight = -1;
};

// One app of the list: its icon, name and store line, the selected fill when it is the open
// app, a busy mark over the icon's corner while work runs for it. Kept by the list across
// changes and brought up to date in place.
class SidebarAppRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 50; // a 46-high box and 4 below it
    static constexpr int iconSide = 32;
    SidebarAppRow(const AppRow &row, bool inFolder, bool selected, bool busy, std::function<void()> open,
                  QWidget *parent = nullptr);
    QString appId() const { return m_app.id; }
    const TrackedApp &app() const { return m_app; }
    bool isSelected() const { return m_selected; }
    bool isBusy() const { return m_busy; }
    bool isInFolder() const { return m_inFolder; }
    void open() const
    {
        if (m_open)
            m_open();
    }
    // Each repaints the row only when what it shows changes.
    void setApp(const TrackedApp &app, bool inFolder);
    void setSelected(bool selected);
    void setBusy(bool busy);

    // The texts as drawn at the row's width: one line each, cut with an ellipsis.
    QString shownName() const;
    QString shownStoreLine() const;
    // Where the pieces are drawn, in the row's coordinates.
    QRect iconBox() const;
    QRect nameBox() const;
    QRect storeIconBox() const;
    QRect storeTextBox() const;
    QRect busyMarkBox() const;

    QSize sizeHint() const override { return {200, rowHeight}; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect textColumn() const;
    QFont nameFont() const;
    QString storeLine() const;
    void takeIcon();

    TrackedApp m_app;
    bool m_inFolder;
    bool m_selected;
    bool m_busy;
    bool m_hovered = false;
    std::function<void()> m_open;
    QUrl m_iconAddress;
    std::optional<QImage> m_iconImage; // none until read, or for the generic icon
    QWidget *m_busyMark = nullptr;
    mutable std::optional<QString> m_storeLine; // worked out on first use
    mutable CutLine m_nameLine;
    mutable CutLine m_storeText;
};

// The row of a folder or a kind group: its name in one line, cut with an ellipsis.
class SidebarHeadingRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 30;
    // The colour is looked up when painting, so the row follows a change of theme.
    SidebarHeadingRow(const QString &text, QColor (*colour)(const QWidget *), QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QString shownText() const;
    QRect textBox() const;
    QSize sizeHint() const override { return {200, rowHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;

    QString m_text;
    QColor (*m_colour)(const QWidget *);
    mutable CutLine m_line;
};

// The row of a folder: the fold arrow (pointing down while open), the folder icon, the
// name in one line cut with an ellipsis, and the count of its shown apps at the right.
class SidebarFolderRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = SidebarHeadingRow::rowHeight;
    SidebarFolderRow(const FolderRow &row, bool open, QWidget *parent = nullptr);
    QString name() const { return m_name; }
    int count() const { return m_count; }
    bool isOpen() const { return m_open; }
    // Each repaints the row only when what it shows changes.
    void setFolder(const FolderRow &row, bool open);

    QString shownName() const;
    QString countText() const { return QString::number(m_count); }
    // Where the pieces are drawn, in the row's coordinates.
    QRect arrowBox() const;
    QRect iconBox() const;
    QRect nameBox() const;
    QRect countBox() const;
    QSize sizeHint() const override { return {200, rowHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    int m_count;
    bool m_open;
    mutable CutLine m_nameLine;
};

class ClockWait;
class DragLabel;
class OverlayLayer;

// The rows a list shows with their keys and tops, made once and shared: a list shown
// again from the same set copies nothing.
struct SidebarRowSet
{
    std::vector<SidebarRow> rows;
    QStringList keys;
    std::vector<int> tops; // each row's top in the list; one more entry for the end
};
std::shared_ptr<const SidebarRowSet> makeSidebarRowSet(std::vector<SidebarRow> rows);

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
    QPointer<OverlayLayer> m_feedback;
    QPointer<DragLabel> m_label;
    std::optional<QPoint> m_pointerInView; // in the scroll area's viewport
    ClockWait *m_scrollWait = nullptr;
};

class SidebarPanel : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> toggle; // fold in the row, close the drawer in the drawer
        std::function<void()> closeDrawer; // in the drawer only
        std::function<void()> openSettings;
        std::function<void()> addApp; // none: its entry of the add menu is off
    };

    // Between the list's scroll bar and the panel's right edge.
    static constexpr int scrollBarEdgeSpace = 3;

    SidebarPanel(ShellController *shell, Actions actions, QWidget *parent = nullptr);

    SidebarSearchField *searchField() const { return m_search; }
    // The rows' keys as shown ("app ID", "folder ID", "group KIND"), or the one note.
    QStringList shownKeys() const;
    QString noteText() const;
    QWidget *rowOf(const QString &key) const;
    SidebarList *list() const { return m_list; }

private:
    // Changes of the shell's values are gathered and shown once per turn of the event
    // loop; anything reading the rows first applies what is waiting.
    void scheduleRebuild();
    void rebuildIfStale() const;
    void rebuild();
    QWidget *makePiece(const SidebarRow &row);
    void refreshPiece(QWidget *piece, const SidebarRow &row);

    ShellController *m_shell;
    Actions m_actions;
    SidebarSearchField *m_search;
    QScrollArea *m_scroll;
    SidebarList *m_list;
    QStringList m_keys;
    QString m_note;
    bool m_stale = false;
    bool m_rebuildPosted = false;
    std::optional<SidebarSearchIndex> m_searchIndex; // made again when the apps or folders change
    // The rows without a search, kept while the index and the filters stay: clearing a
    // search shows them again without working them out.
    struct RestingFilters
    {
        QSet<EStore> hiddenStores;
        std::optional<TrackedApp> draggedApp;
        bool folderDragging = false;
        bool operator==(const RestingFilters &) const = default;
    };
    std::shared_ptr<const SidebarRowSet> m_restingRows;
    RestingFilters m_restingFilters;
};

} // namespace quorvel
