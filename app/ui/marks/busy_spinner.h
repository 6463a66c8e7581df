#pragma once
// A quarter-open ring turning once a second on the app's clock, in the secondary text
// colour; still under reduced motion. It only turns while shown.
#include "app/ui/core/animation.h"

#include <QWidget>

namespace quorvel {

class BusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit BusySpinner(int side, QWidget *parent = nullptr);
    // The ring in another palette colour (the keyword task banner's violet).
    void setColourRole(QColor (*role)(const QWidget *)) { m_colour = role; }
    QColor colour() const { return m_colour ? m_colour(this) : paletteTextSecondaryOf(this); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static QColor paletteTextSecondaryOf(const QWidget *widget);

    ClockWait m_frame;
    QColor (*m_colour)(const QWidget *) = nullptr;
};

} // namespace quorvel
