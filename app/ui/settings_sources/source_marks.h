#pragma once

// Small pieces of the data-sources page: a state's coloured dot before a title, one line
// of plain text cut with an ellipsis to the room it gets, the icon of a module's kind, and
// the headline of a check that folds its lines.

#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/palette.h"
#include "app/ui/core/wrapped_text.h"

#include <QLabel>
#include <QWidget>

namespace quorvel {

class HoverHint;

enum class MarkState { good, warn, bad, none };

PaletteRole markRole(MarkState state);

// A round dot of 7, then 6 apart a title of weight 600 at the size given, at most two lines:
// measured and drawn for the widget that shows it.
class MarkTitle
{
public:
    MarkTitle(const QString &title, MarkState state, double pixels);
    MarkState state() const { return m_state; }
    QString title() const { return m_title.text(); }
    // Where the title lies in a mark of the size.
    QRect titleRect(const QSize &size) const;

    QSize sizeHint() const;
    QSize minimumSizeHint() const;
    int heightForWidth(int width) const;
    // Draws the mark at the painter's origin in a box of the size.
    void draw(QPainter &painter, const QSize &size, const QColor &text, const QColor &dot,
              Qt::LayoutDirection direction) const;

private:
    static constexpr int titleIndent = 7 + 6;

    int titleHeight(int width) const;

    MarkState m_state;
    WrappedText m_title;
    int m_fontHeight; // of the title's whole-pixel font
    int m_mostHeight; // two of its lines
    int m_averageWidth;
};

// A mark as a widget of its own; it gives its title to accessibility as its name.
class StateMark : public QWidget
{
    Q_OBJECT
public:
    StateMark(const QString &title, MarkState state, double pixels, QWidget *parent = nullptr);
    MarkState state() const { return m_mark.state(); }
    QString title() const { return m_mark.title(); }
    QColor dotColour() const;
    // Where the title lies in the mark.
    QRect titleRect() const { return m_mark.titleRect(size()); }

    QSize sizeHint() const override { return m_mark.sizeHint(); }
    QSize minimumSizeHint() const override { return m_mark.minimumSizeHint(); }
    int heightForWidth(int width) const override { return m_mark.heightForWidth(width); }
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MarkTitle m_mark;
};

// Plain text (a "<b>" shows as typed) on one line, elided at the end; the whole text
// stays in fullText() and, while the line is cut, in its hover hint.
class ElidedLine : public QLabel
{
    Q_OBJECT
public:
    ElidedLine(const QString &text, double pixels, int weight, PaletteRole role, QWidget *parent = nullptr);
    QString fullText() const { return m_full; }
    void setFullText(const QString &text);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void elide();
    void elideTo(int room);
    // The whole text's advance in the line's font, kept with the other texts' advances.
    int fullWidth() const;

    QString m_full;
    PaletteRole m_role;
    HoverHint *m_hint = nullptr;
    mutable int m_fullWidth = -1; // unknown until asked
};

// An icon of 20 in the middle of a box of 30, in the colour of its role.
class KindIcon : public QWidget
{
    Q_OBJECT
public:
    KindIcon(AppIcon icon, PaletteRole role, QWidget *parent = nullptr);
    AppIcon icon() const { return m_icon; }
    PaletteRole role() const { return m_role; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    PaletteRole m_role;
};

// A clickable line (corner radius 6): an arrow of 16, down while the lines under it show
// and right while they are folded, and the headline (12, weight 600).
class FoldLine : public PressableControl
{
    Q_OBJECT
public:
    // A click flips the fold and tells `toggled` the new state.
    FoldLine(const QString &headline, bool folded, std::function<void(bool folded)> toggled, QWidget *parent = nullptr);
    QString headline() const { return m_headline->text(); }
    bool isFolded() const { return m_folded; }

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(6); }
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_headline;
    bool m_folded;
    std::function<void(bool)> m_toggled;
};

} // namespace quorvel
