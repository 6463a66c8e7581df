#pragma once
// A plain text (an app's name, a title an AI wrote) wrapped into at most a number of lines
// of the label's width: a word too long for a line breaks anywhere, and the last line is
// cut with an ellipsis when the text needs more. A cut text keeps its whole in the tooltip.
// The height follows the width, so a row of such labels never runs past its cell.
#include "app/ui/core/text_colour.h"

#include <QLabel>

namespace quorvel {

class CappedLinesLabel : public QLabel
{
    Q_OBJECT
public:
    CappedLinesLabel(const QString &text, int maxLines, QWidget *parent = nullptr);

    QString fullText() const { return m_full; }
    void setFullText(const QString &text);
    int maxLines() const { return m_maxLines; }
    // Whether the lines shown leave part of the text out.
    bool isCut() const { return m_cut; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layOutLines();
    int lineCountFor(int width) const;

    QString m_full;
    int m_maxLines;
    bool m_cut = false;
    bool m_tipIsText = false;
};

// The label in the pixel size and weight, its ink following the theme.
CappedLinesLabel *cappedLinesLabel(QWidget *parent, const QString &text, int maxLines, int pixels, int weight,
                                   TextInk ink);

} // namespace quorvel
