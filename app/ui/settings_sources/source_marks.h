#pragma once

// Small pieces of the data-sources page: a state's coloured dot before a title, and one
// line of plain text cut with an ellipsis to the room it gets.

#include "app/ui/core/palette.h"

#include <QLabel>
#include <QWidget>

namespace quorvel {

class WrappedLabel;

enum class MarkState { good, warn, bad, none };

PaletteRole markRole(MarkState state);

// A round dot of 7, then 6 apart a title of weight 600 at the size given, at most two lines.
class StateMark : public QWidget
{
    Q_OBJECT
public:
    StateMark(const QString &title, MarkState state, double pixels, QWidget *parent = nullptr);
    MarkState state() const { return m_state; }
    QString title() const;
    QColor dotColour() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MarkState m_state;
    WrappedLabel *m_title;
};

// Plain text (a "<b>" shows as typed) on one line, elided at the end; the whole text
// stays in the tooltip and in fullText().
class ElidedLine : public QLabel
{
    Q_OBJECT
public:
    ElidedLine(const QString &text, double pixels, int weight, PaletteRole role, QWidget *parent = nullptr);
    QString fullText() const { return m_full; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void elide();
    void takeColour();

    QString m_full;
    PaletteRole m_role;
};

} // namespace quorvel
