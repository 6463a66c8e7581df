#pragma once

// The fourth picture of the intro: two cards of directions for a new app about drinking
// water, their phrases' numbers counting up and a "start here" badge popping in last.

#include "app/ui/onboarding/intro/sample_app_icon.h"
#include "app/ui/onboarding/intro/windowed_intro_scene.h"

namespace quorvel {

class ScoreGauge;
class TagBadge;

struct SampleDirectionPhrase
{
    QString phrase;
    int volume = 0;
    int difficulty = 0;
};

struct SampleDirection
{
    QString apart;
    QList<std::pair<QString, SampleAppIcon>> apps;
    QList<SampleDirectionPhrase> phrases;
    QString title;
    QString audience;
};

// The two directions in the current language (app names are the same in all).
QList<SampleDirection> sampleDirections();

class DirectionsScene : public WindowedIntroScene
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds sceneLength{2300};
    static constexpr QSizeF cardSize{356, 420};
    static constexpr double cardPitch = 368;

    explicit DirectionsScene(QWidget *parent = nullptr);

    // Card c's opacity and downward shift at the scene's time.
    double cardOpacity(int card) const;

protected:
    void paintContent(QPainter &painter) override;
    void piecesDropped() override;

private:
    void paintCard(QPainter &painter, int card);

    struct CardLayout
    {
        double about = 0;
        QList<QRectF> chips;
        double apps = 0;
    };

    QList<SampleDirection> m_directions;
    QList<CardLayout> m_layouts;
    QList<ScoreGauge *> m_volumes;
    QList<ScoreGauge *> m_difficulties;
    TagBadge *m_first;
    QSize m_firstSize;
};

} // namespace quorvel
