#pragma once
// One app of a list of store cards as a small chip: its icon and name on a pill, its
// detail line (name, size, rating, the low-rating mark) as the hint. A click opens the
// app's card menu, with following or leaving it as a competitor of the open app.
#include "app/core/records/domain_records.h"
#include "app/ui/store_widgets/app_card_menu.h"
#include "app/ui/tasks/drawn_label.h"

#include <QWidget>

#include <functional>

namespace quorvel {

namespace texts {
class Translations;
}

// The name, the app's size, its star rating and, for an app many people use rated below
// 4, the low-rating mark, joined by " · ".
QString nicheAppDetailLine(const AppCard &card, const QString &marketCode, const texts::Translations &texts);

struct NicheAppChipInputs
{
    AppCard card;
    QString marketCode;
    bool followed = false;
    std::function<void(const AppCard &)> follow;
    std::function<void(const AppCard &)> unfollow;
    AppCardMenuServices menus;
    // The menu headed by the app's name.
    bool nameHeading = true;
    // After the name, " · " and this, when given.
    QString suffix;
    int maxTextWidth = 180;
};

// The face: the icon (18), 6 pixels and the text in at most two lines, on a pill.
class NicheAppFace : public QWidget
{
    Q_OBJECT
public:
    static constexpr int iconSide = 18;

    NicheAppFace(AppCard card, QString text, QString hint, int maxTextWidth, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    const std::vector<DrawnLabel> &drawnLabels() const { return m_drawn; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;
    int textWidth() const;

    AppCard m_card;
    QString m_text;
    QString m_hint;
    int m_maxTextWidth;
    std::vector<DrawnLabel> m_drawn;
};

class NicheAppChip : public AppCardMenu
{
    Q_OBJECT
public:
    explicit NicheAppChip(NicheAppChipInputs inputs, QWidget *parent = nullptr);

    NicheAppFace *face() const { return m_face; }

private:
    NicheAppFace *m_face;
};

} // namespace quorvel
