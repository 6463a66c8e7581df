#pragma once

// The titles beside a module's icon, drawn by one piece: its name (13, weight 600), the
// line of its kind, version and author (12, muted) and its state's mark, 2 apart. The name
// and the kind line stay on one line each, cut with an ellipsis to the width; a cut line
// gives its whole text in a hover hint over it.

#include "app/ui/core/palette.h"
#include "app/ui/settings_sources/source_marks.h"

#include <QFont>
#include <QWidget>

#include <array>

namespace quorvel {

class ModuleTitles : public QWidget
{
    Q_OBJECT
public:
    // No kind line when `kind` is empty.
    ModuleTitles(const QString &name, const QString &kind, const QString &state, MarkState mark,
                 QWidget *parent = nullptr);

    QString name() const { return m_lines[0].full; }
    QString kind() const { return m_lines[1].full; }
    QString stateTitle() const { return m_mark.title(); }
    MarkState state() const { return m_mark.state(); }
    // The name and the kind line as they show now, cut or whole.
    QString shownName() const { return m_lines[0].shown; }
    QString shownKind() const { return m_lines[1].shown; }
    // Where the name, the kind line (empty when none) and the state's mark lie.
    QRect nameRect() const;
    QRect kindRect() const;
    QRect markRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static constexpr int gap = 2;

    struct Line
    {
        QString full;
        QString shown;
        double pixels = 0;
        int weight = 0;
        QFont font;
        PaletteRole role = PaletteRole::text;
        int height = 0; // none without a text
        // Over the line while it is cut, holding the hover hint of its whole text.
        QWidget *hintSpot = nullptr;
    };

    // The lines' fonts and heights from the font the titles inherit.
    void takeFonts();
    QRect lineRect(int index) const;
    int linesHeight() const;
    void elide(Line &line, const QRect &rect);

    std::array<Line, 2> m_lines;
    MarkTitle m_mark;
};

} // namespace quorvel
