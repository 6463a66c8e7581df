#pragma once
// A titled list of one-line details of a card (a variant's phrase moves) drawn by one
// widget: each line in its colour, plain text, elided to the width with the whole text as
// its tooltip. A card of many such lines stays a handful of widgets.
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

struct CardLine
{
    QString text;
    QColor colour;
    bool operator==(const CardLine &) const = default;
};

class CardLineList : public QWidget
{
    Q_OBJECT
public:
    // The title is drawn in demibold; the lines in the widget's font.
    explicit CardLineList(QWidget *parent = nullptr);

    void setTitle(const CardLine &title);
    void setLines(const QList<CardLine> &lines);
    const CardLine &title() const { return m_title; }
    const QList<CardLine> &lines() const { return m_lines; }
    // Where line index is drawn (-1 the title), and its text as it shows there.
    QRect lineRect(int index) const;
    QString shownText(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont titleFont() const;
    int lineHeight() const;
    int titleHeight() const;
    // The line under the point, -1 the title, or none.
    std::optional<int> lineAt(QPoint point) const;
    const CardLine &lineOf(int index) const { return index < 0 ? m_title : m_lines[index]; }
    void linesChanged();

    CardLine m_title;
    QList<CardLine> m_lines;
};

} // namespace quorvel
