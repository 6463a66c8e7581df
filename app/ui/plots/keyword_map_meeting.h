#pragma once

// Which pairs of one wave meet in a round of pushing the map's bubbles apart, and their
// pushes: the layout's hottest loops, written plainly and, where the processor has AVX2,
// four pairs at a time. Both give the same doubles: the same operations in the same order,
// each rounded alike.

#include <QPointF>

#include <cmath>

namespace quorvel {

// A pair as the rounds test it: where its two centres lie in the array of centres, in
// bytes, so they are loaded without scaling an index.
struct MapMeetingPair
{
    quint32 byteI = 0, byteJ = 0;
    double targetSquared = 0;
};

inline MapMeetingPair mapMeetingPair(int i, int j, double targetSquared)
{
    return {quint32(i) * quint32(sizeof(QPointF)), quint32(j) * quint32(sizeof(QPointF)), targetSquared};
}

// Writes to `meeting` the positions of the pairs in [from, to) whose centres lie nearer
// than their target distance, in order, and returns how many. `meeting` has room for
// to - from + 3 (the four-wide loop writes four at a time). `useAvx2` false keeps to the
// plain loop where the processor has more.
int meetingMapPairs(const MapMeetingPair *pairs, int from, int to, const QPointF *centres, int *meeting,
                    bool useAvx2 = true);

// Pushes apart the `count` pairs at the positions `meeting` lists, none sharing a bubble;
// `targets` holds each pair's target distance by position.
void pushMeetingMapPairs(const MapMeetingPair *pairs, const double *targets, const int *meeting, int count,
                         QPointF *centres, bool useAvx2 = true);

// Bubbles at one place part along an angle of their own.
constexpr double mapGoldenAngle = 2.399963;

namespace map_meeting {

// The loops, one per instruction set (keyword_map_meeting_avx2.cpp holds the AVX2 ones).
int meetingPlain(const MapMeetingPair *pairs, int from, int to, const QPointF *centres, int *meeting);
int meetingAvx2(const MapMeetingPair *pairs, int from, int to, const QPointF *centres, int *meeting);
void pushPlain(const MapMeetingPair *pairs, const double *targets, const int *meeting, int count, QPointF *centres);
void pushAvx2(const MapMeetingPair *pairs, const double *targets, const int *meeting, int count, QPointF *centres);

// Whether one pair meets: the squared distance, its terms in this order, below the target's.
inline bool meets(const MapMeetingPair &pair, const char *centres)
{
    const QPointF ci = *reinterpret_cast<const QPointF *>(centres + pair.byteI);
    const QPointF cj = *reinterpret_cast<const QPointF *>(centres + pair.byteJ);
    const double dx = cj.x() - ci.x(), dy = cj.y() - ci.y();
    return dx * dx + dy * dy < pair.targetSquared;
}

// Pushes one pair apart: each of the two moves (target - d) / 2 × 0.6 along the line between
// them, away from the other; two at one place part along the pair's angle, d counted as 1.
inline void push(const MapMeetingPair &pair, double target, char *centres)
{
    QPointF &ci = *reinterpret_cast<QPointF *>(centres + pair.byteI);
    QPointF &cj = *reinterpret_cast<QPointF *>(centres + pair.byteJ);
    const double dx = cj.x() - ci.x(), dy = cj.y() - ci.y();
    double d = std::sqrt(dx * dx + dy * dy);
    QPointF direction;
    if (d < 0.01) [[unlikely]] {
        const int i = int(pair.byteI / sizeof(QPointF)), j = int(pair.byteJ / sizeof(QPointF));
        const double angle = (7 * i + j) * mapGoldenAngle;
        direction = QPointF(std::cos(angle), std::sin(angle));
        d = 1;
    } else {
        direction = QPointF(dx, dy) / d;
    }
    const double step = (target - d) / 2 * 0.6;
    ci -= direction * step;
    cj += direction * step;
}

} // namespace map_meeting

} // namespace quorvel
