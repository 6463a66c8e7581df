#pragma once

// Which pairs of one wave meet in a round of pushing the map's bubbles apart: the layout's
// hottest loop, written plainly and, where the processor has AVX2, four pairs at a time.
// Both find the same pairs: the same squared distances, rounded alike, compared alike.

#include <QPointF>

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

namespace map_meeting {

// The loops, one per instruction set (keyword_map_meeting_avx2.cpp holds the AVX2 one).
int meetingPlain(const MapMeetingPair *pairs, int from, int to, const QPointF *centres, int *meeting);
int meetingAvx2(const MapMeetingPair *pairs, int from, int to, const QPointF *centres, int *meeting);

// Whether one pair meets: the squared distance, its terms in this order, below the target's.
inline bool meets(const MapMeetingPair &pair, const char *centres)
{
    const QPointF ci = *reinterpret_cast<const QPointF *>(centres + pair.byteI);
    const QPointF cj = *reinterpret_cast<const QPointF *>(centres + pair.byteJ);
    const double dx = cj.x() - ci.x(), dy = cj.y() - ci.y();
    return dx * dx + dy * dy < pair.targetSquared;
}

} // namespace map_meeting

} // namespace quorvel
