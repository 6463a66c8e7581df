#pragma once
// Plain text in at most so many lines of its width, the last cut short with an ellipsis,
// the whole text in its tooltip; showWhole() lifts the bound. A text of any length costs
// about its shown part: the label is never handed more than its lines hold.
// It is drawn as plain text until the pointer comes to it, then as text one selects.
// Selectable text is laid out as a document, the dearest part of a page of rows; for text
// that runs left to right without tabs a plain label draws it alike. Until then it takes
// no focus either: a label that can take the focus is laid out as a document too.
#include "app/ui/core/label_metrics.h"
#include "app/ui/listing/text_in_lines.h"

#include <QLabel>
#include <QList>

#include <optional>
#include <utility>

namespace quorvel {

class CutTextLabel : public QLabel
{
public:
    CutTextLabel(const QString &text, int lines, QWidget *parent = nullptr);

    const QString &wholeText() const { return m_whole; }
    // Whether the text shows cut short at the label's width.
    bool isCut() const { return shownAt(width()).text.cut; }
    // Shows the whole text from now on, however long.
    void showWhole();
    void makeSelectable();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // What the label shows at the width: the whole text, or its first lines cut short,
    // with the height that takes (measured once: shaping it is dear).
    struct Shown
    {
        int width = -1;
        TextInLines text;
        std::optional<int> height;
    };
    Shown &shownAt(int width) const;
    int measuredHeight(int width) const;
    // Whether the label shows a cut text or may at some width: it is then measured from
    // what it shows, never as the label would measure it.
    bool measuresItself() const;
    bool isLong() const;
    int unwrappedWidth() const;

    QString m_whole;
    std::optional<int> m_lines; // none once the whole text shows
    mutable QList<Shown> m_shown;
    mutable QFont m_measuredFont; // of what m_shown and m_unwrapped hold
    mutable std::optional<int> m_unwrapped;
    mutable PlainLabelMeasures m_plain;
    // A long text's height as last laid out, and the widths it was answered for unmeasured.
    mutable std::optional<int> m_lastHeight;
    mutable QList<std::pair<int, int>> m_answeredUnmeasured; // width, height
};

} // namespace quorvel
