#pragma once

// The plain lines under a module's name (what it does and gives, what it lacks) as one
// piece that draws them itself: each wraps in the app's font at 12, in its role's colour
// read as it paints, 3 apart. Accessibility gets the lines as the piece's name.

#include "app/ui/core/palette.h"
#include "app/ui/core/wrapped_text.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace quorvel {

class NoteLines : public QWidget
{
    Q_OBJECT

public:
    static constexpr int lineGap = 3;

    explicit NoteLines(QWidget *parent = nullptr);

    // Whether a text can be a line of its own here: one broken into lines or set with tabs
    // of its own (a module's output) cannot.
    static bool fits(const QString &text);
    // The lines, each in the colour of its role.
    void setLines(const std::vector<std::pair<QString, PaletteRole>> &lines);
    int count() const { return int(m_lines.size()); }
    QStringList texts() const;
    // Where each line lies in the piece, in order.
    QList<QRect> lineRects() const;
    QColor lineColour(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Line
    {
        explicit Line(PaletteRole role);
        WrappedText text;
        PaletteRole role;
    };

    int lineHeight(const Line &line, int width) const;

    std::vector<std::unique_ptr<Line>> m_lines;
    int m_averageWidth;
};

} // namespace quorvel
