#pragma once
// One leading app of a keyword's search in the top-apps view: its icon in a ringed box
// (the open app in the high-score colour, a rival in the middle-score colour), a dot on
// the corner for a big app with a weak rating, and a hint naming its place and standing.
#include "app/core/records/domain_records.h"

#include <QWidget>

namespace quorvel {

enum class TopAppStanding { other, openApp, rival };

class TopAppIcon : public QWidget
{
    Q_OBJECT
public:
    static constexpr int side = 30;
    static constexpr int iconSide = 24;
    static constexpr int dotSide = 8;

    TopAppIcon(const AppCard &card, int position, const QString &marketCode, TopAppStanding standing,
               QWidget *parent = nullptr);

    TopAppStanding standing() const { return m_standing; }
    bool lowRated() const { return m_lowRated; }
    QString hintText() const { return m_hint; }
    // The ring's colour, transparent for an app that is neither the open app nor a rival.
    QColor ringColour() const;
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TopAppStanding m_standing;
    bool m_lowRated;
    QString m_hint;
    QWidget *m_dot = nullptr;
};

// "#", the position, " · ", the name, then the standing (or the app's size), the rating and
// the low-rating note, joined by " · ".
QString topAppHintText(const AppCard &card, int position, TopAppStanding standing, bool lowRated);

} // namespace quorvel
