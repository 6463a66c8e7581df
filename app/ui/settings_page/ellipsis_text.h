#pragma once

// Plain text in the app's font on at most a given number of lines, the last one cut with
// an ellipsis when the text needs more at the width it is given. It asks for the whole
// text on one line but takes less when its row has less to give, and says whether it is
// cut, so that its owner can offer the whole text in a hover hint. Its colour is taken by
// role from the theme in force when it paints.

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/palette.h"

#include <QStringList>
#include <QWidget>

namespace quorvel {

class EllipsisText : public QWidget
{
    Q_OBJECT

public:
    // Each line is as high as the font's line times the line height.
    EllipsisText(double pixels, int weight, PaletteRole role, double lineHeight = 1, int mostLines = 1,
                 QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // Left (the default) or right.
    void setAlignment(Qt::Alignment alignment);
    // The lines as drawn at the present width, the last one ending in "…" when cut.
    QStringList shownLines() const { return linesAt(width()); }
    bool isCut() const { return cutAt(width()); }
    QColor textColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_mostLines > 1; }
    int heightForWidth(int width) const override;

signals:
    // The text became cut, or whole again, after a change of text or width.
    void cutChanged(bool cut);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList linesAt(int width) const;
    bool cutAt(int width) const;
    // The text broken at the width, each line's start and length, without a cut.
    QList<std::pair<int, int>> breaksAt(int width) const;
    int lineHeight() const;
    void tellCut();

    LogicalFont m_font;
    PaletteRole m_role;
    double m_lineHeight;
    int m_mostLines;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QString m_text;
    bool m_cut = false;
};

} // namespace quorvel
