#pragma once
// The sidebar's rows as drawn: an app with its icon, name and store line, a folder with its
// fold arrow and count, and the heading of a folder or kind group. Each draws its texts in
// one line cut with an ellipsis.
#include "app/ui/shell/sidebar_rows.h"

#include <QFont>
#include <QImage>
#include <QStaticText>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace quorvel {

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
    // The count's width in its font, measured once per count.
    int countWidth() const;

    QString m_name;
    int m_count;
    bool m_open;
    mutable CutLine m_nameLine;
    mutable int m_measuredCount = -1;
    mutable int m_countWidth = 0;
};

} // namespace quorvel
