/*
 * Weighs a physics step by the table's overlapping pairs, and reads the calling thread's processor
 * clock, which Budget compares with its starting value.
 */
#include "computer/SearchBudget.h"

#include <time.h>

#include "computer/SearchGeometry.h"

namespace pool::computer {

namespace search {

long StepCost(const TableState& t) {
    long pairs = 0;
    for (int a = 0; a < kBallCount; ++a)
        for (int b = a + 1; b < kBallCount; ++b) {
            const double dx = t.x[a] - t.x[b], dy = t.y[a] - t.y[b];
            pairs += dx * dx + dy * dy < kDiameter * kDiameter ? 1 : 0;
        }
    // Multiplying before the integer division keeps small counts from vanishing: 15 pairs give 100
    // + 22500 / 450 = 150.
    return kPlainStepCost + pairs * pairs * kPlainStepCost / 450;
}

} // namespace search

double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace pool::computer
