/*
 * Runs the rounds' pair loops one pair at a time and picks, per call, between them and the
 * four-wide ones. A round first lists the positions of the meeting pairs and then hands that list
 * on to be pushed. Both plain loops go through the header's inline test and push, which the AVX2
 * loops also use for their leftovers.
 */
#include "app/ui/plots/keyword_map_meeting.h"

#include "app/ui/core/blur_halved.h"

namespace quorvel {

namespace map_meeting {

int meetingPlain(const MapMeetingPair *pairs, int from, int to, const QPointF *centres, int *meeting)
{
    const char *const base = reinterpret_cast<const char *>(centres);
    // Every pair is written and kept only when it meets: a branch here would be
    // mispredicted at most of them.
    int found = 0;
    for (int q = from; q < to; ++q) {
        meeting[found] = q;
        // The comparison counts as 0 or 1, so a pair that fails is overwritten by the next: if 5
        // meets and 6 does not, 7 takes the slot of 6.
        found += meets(pairs[q], base);
    }
    return found;
}

void pushPlain(const MapMeetingPair *pairs, const double *targets, const int *meeting, int count, QPointF *centres)
{
    char *const base = reinterpret_cast<char *>(centres);
    for (int m = 0; m < count; ++m)
        push(pairs[meeting[m]], targets[meeting[m]], base);
}

} // namespace map_meeting

int meetingMapPairs(const MapMeetingPair *pairs, int from, int to, const QPointF *centres, int *meeting, bool useAvx2)
{
    // Asked to stay plain, it does not query the processor at all.
    return useAvx2 && processorHasAvx2() ? map_meeting::meetingAvx2(pairs, from, to, centres, meeting)
                                         : map_meeting::meetingPlain(pairs, from, to, centres, meeting);
}

} // namespace quorvel

namespace quorvel {

void pushMeetingMapPairs(const MapMeetingPair *pairs, const double *targets, const int *meeting, int count,
                         QPointF *centres, bool useAvx2)
{
    if (useAvx2 && processorHasAvx2())
        map_meeting::pushAvx2(pairs, targets, meeting, count, centres);
    else
        map_meeting::pushPlain(pairs, targets, meeting, count, centres);
}

} // namespace quorvel
