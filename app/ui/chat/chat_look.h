#pragma once

// The small pieces the chat's screens are made of: text in a palette colour (the colour
// follows the theme in force wherever the label is shown), an icon in a palette colour,
// and a status line of both.

#include "app/ui/core/app_icons.h"

#include <QLabel>
#include <QTextOption>
#include <QWidget>

namespace quorvel {

using PaletteColour = QColor (*)(const QWidget *);

// Plain text only: what the model or the user wrote never becomes markup.
class ChatText : public QLabel
{
    Q_OBJECT
public:
    ChatText(const QString &text, double pixels, int weight, PaletteColour colour, QWidget *parent = nullptr);
    // Hides QLabel's: the text kept whole for the cut.
    void setText(const QString &text);
    void setColour(PaletteColour colour);
    PaletteColour colourRole() const { return m_colour; }
    // At most this many lines, the last cut with "…"; 0 lets it wrap freely.
    void setMaxLines(int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString shownText(int width) const;
    QTextOption wrapOption() const;
    PaletteColour m_colour;
    int m_maxLines = 0;
    QString m_full;
};

class IconMark : public QWidget
{
    Q_OBJECT
public:
    IconMark(AppIcon icon, int side, PaletteColour colour, QWidget *parent = nullptr);
    AppIcon icon() const { return m_icon; }
    void setIcon(AppIcon icon);
    void setColour(PaletteColour colour);
    QColor colour() const { return m_colour(this); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    PaletteColour m_colour;
};

// An icon and a text, both in one colour.
class StatusLine : public QWidget
{
    Q_OBJECT
public:
    StatusLine(AppIcon icon, const QString &text, PaletteColour colour, QWidget *parent = nullptr);
    ChatText *label() const { return m_label; }

private:
    ChatText *m_label;
};

} // namespace quorvel
