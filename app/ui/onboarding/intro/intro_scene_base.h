#pragma once

// The host of every picture of the first-run intro: one clock of the scene's own length on
// the app's clock, the timed steps the scenes time their movements by, and the cache of the
// pieces a scene builds once per start. A scene plays once and never loops; off screen it
// stops ticking. Scenes paint in a 760 x 488 design space scaled to the widget.

#include "app/ui/core/animation.h"

#include <QHash>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

#include <chrono>
#include <functional>

namespace quorvel {

// The curves the intro moves by.
CubicCurve introEaseOut();
CubicCurve introEaseInOut();
CubicCurve introOvershoot();

// curve(clamp((elapsed - start) / span, 0, 1)): 0 before start, 1 from start + span on.
double staggeredEaseOut(double elapsed, int start, int span, const CubicCurve &curve = introEaseOut());

// A cache key: a text and up to two numbers or flags, equal when all parts are.
struct ScenePieceKey
{
    ScenePieceKey(QString keyName, QVariant firstPart = {}, QVariant secondPart = {})
        : name(std::move(keyName))
        , first(std::move(firstPart))
        , second(std::move(secondPart))
    {}

    QString name;
    QVariant first;
    QVariant second;

    bool operator==(const ScenePieceKey &other) const = default;
};
size_t qHash(const ScenePieceKey &key, size_t seed = 0);

class IntroSceneBase : public QWidget
{
    Q_OBJECT

public:
    static constexpr double designWidth = 760;
    static constexpr double designHeight = 488;

    ~IntroSceneBase() override;

    std::chrono::milliseconds length() const { return m_length; }
    // Empties the piece cache; the first call also plays the clock (or, under reduced
    // motion, sets it to its end at once). Later calls keep the clock where it is.
    void start();
    bool isStarted() const { return m_started; }
    bool isFinished() const;

    // Milliseconds into the scene: the clock's value times the length.
    double sceneElapsed() const;
    // The timed step at this scene's elapsed time.
    double progressOf(int start, int span, const CubicCurve &curve = introEaseOut()) const;

    // The design-to-widget factor: the 760 x 488 picture fitted into the widget.
    double sceneScale() const;
    // How many cached pieces were built since the scene was made.
    int pieceBuilds() const { return m_pieceBuilds; }
    // How many pieces the cache holds now.
    int pieceCount() const { return int(m_pieces.size()); }
    QList<QPixmap> cachedPieces() const { return m_pieces.values(); }
    // The last painted text of a counted or switched value ("rank", 0 gives "#5").
    QString shownText(const QString &name, int index = 0) const;

    // The beat of the story the scene tells (-1 before the first); only the daily checks
    // scene has beats, the others stay at -1.
    int beat() const { return m_beat; }

    QSize sizeHint() const override;

signals:
    // The clock reached the scene's end.
    void finished();
    // Every tick of the clock, after the repaint was asked for.
    void ticked(double elapsed);
    void beatChanged(int beat);

protected:
    IntroSceneBase(std::chrono::milliseconds length, QWidget *parent);

    // Paints one frame in design units; the painter is already scaled.
    virtual void paintScene(QPainter &painter) = 0;
    // Drops what a scene keeps with its pieces (layouts worked out from them).
    virtual void piecesDropped() {}

    // The piece under the key, built once per start at the painter's device pixel ratio:
    // `build` paints it in design units into a size x size box.
    const QPixmap &scenePiece(const ScenePieceKey &key, const QSizeF &size,
                              const std::function<void(QPainter &)> &build);
    void setBeat(int beat);
    // Keeps the text a frame showed for a name, for tests and the screen reader.
    void noteShown(const QString &name, int index, const QString &text);

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onClockValue(double value);
    double pieceRatio() const;

    std::chrono::milliseconds m_length;
    Animation *m_clock = nullptr;
    bool m_started = false;
    bool m_finishedSent = false;
    int m_pieceBuilds = 0;
    int m_beat = -1;
    QHash<ScenePieceKey, QPixmap> m_pieces;
    QHash<QString, QString> m_shown;
};

} // namespace quorvel
