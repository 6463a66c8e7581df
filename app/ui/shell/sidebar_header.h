#pragma once
// The top of the open sidebar: the product's name as the header shows it, and the search
// field of the row below it.
#include "app/ui/glass/text_field.h"

#include <QWidget>

namespace quorvel {

// One line with the search icon at its start and the hint after it. Escape with text clears
// the field (and is used up); with none it goes on to the frame.
class SidebarSearchField : public TextField
{
    Q_OBJECT
public:
    static constexpr int iconSide = 17;
    static constexpr int contentLeft = 10; // before the icon, and after the text
    static constexpr int contentTop = 9; // above and below the line
    static constexpr int iconGap = 8; // between the icon and the text

    explicit SidebarSearchField(QWidget *parent = nullptr);

    // Where the icon is drawn, in the field's coordinates.
    QRectF iconRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int lineHeight() const;
};

// 8 for a piece inside one of the app's panels (whose edges already keep that space), else 0.
int panelInsetOf(const QWidget *widget);

// The header bar: as high as the frame's top strip, less the panel's inset above and below
// when the sidebar lies in a panel. Worked out when it is shown, so it follows the frame
// placing the sidebar in a panel or not.
class SidebarHeaderBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int stripHeight = 52;
    explicit SidebarHeaderBar(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

// The product's name in the header: one line in the text colour of the theme in force, cut
// with an ellipsis when the header is narrower than it.
class SidebarTitle : public QWidget
{
    Q_OBJECT
public:
    explicit SidebarTitle(QString text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace quorvel
