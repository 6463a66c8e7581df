#pragma once

// The fifth picture of the intro, an 8-second story on a small desktop: the app's window
// shrinks into its menu-bar icon, the tray menu drops down and closes, a notice of rank
// changes slides in, a pointer clicks it, the app window opens with its chat, and a line
// about AI agents fades in. Its beat (-1 to 3) tells the text beside it which sentence to
// light.

#include "app/ui/onboarding/intro/intro_scene_base.h"
#include "app/ui/onboarding/intro/mockup_app_window.h"
#include "app/ui/onboarding/intro/positions_picture.h"

#include <array>

namespace quorvel {

class LogoMark;

// Where the story's beats begin, in milliseconds.
inline constexpr std::array<int, 4> dailyBeatMarks = {200, 2550, 4070, 7900};
// The last beat whose mark is at or before the time, -1 before the first.
int dailyBeatAt(double elapsed);

class DailyChecksScene : public IntroSceneBase
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds sceneLength{8000};
    static constexpr QRectF trayMenu{760 - 8 - 372, 29, 372, 128};
    static constexpr QRectF notice{760 - 12 - 318, 36, 318, 92};
    static constexpr QPointF windowAt{26, 42};
    static constexpr QPointF agentsAt{26, 462};

    explicit DailyChecksScene(QWidget *parent = nullptr);

    // The pieces' motion at the scene's time.
    double ghostStep() const; // d
    double trayStep() const; // g
    double noticeIn() const; // o
    double noticeOut() const; // k
    double windowStep() const; // c
    double agentsOpacity() const;
    double pointerOpacity() const; // u
    QPointF pointerAt() const;
    double pointerScale() const;
    bool logoLit() const;

    // The tray menu's lines in the current language, in order (separators empty).
    static QStringList trayMenuLines();
    // The notice's heading and its two rank lines.
    static QStringList noticeLines();

protected:
    void paintScene(QPainter &painter) override;
    void piecesDropped() override;

private:
    // The fill over the background, as one colour.
    QColor desktopColour() const;
    void publishBeat();
    void paintMenuBar(QPainter &painter);
    void paintGhost(QPainter &painter);
    void paintTrayMenu(QPainter &painter);
    void paintNotice(QPainter &painter);
    void paintAppWindow(QPainter &painter);
    void paintAgentsLine(QPainter &painter);
    void paintPointer(QPainter &painter);
    // A card of the menu or the notice: shadow, fill, border; its content painted on top.
    QPixmap cardPiece(const QString &key, const QSizeF &size, double radius, const QColor &fill,
                      const std::function<void(QPainter &)> &content);

    PositionsPicture m_ghostPicture;
    MockKeywordsWindow m_window;
    LogoMark *m_logo;
};

} // namespace quorvel
