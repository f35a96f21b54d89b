#include "table/Collisions.h"

#include <cmath>
#include <utility>

#include "table/GameState.h"
#include "table/Physics.h"

namespace pool {

double PairBallA[kPairCount + 1];
double PairBallB[kPairCount + 1];
double PairDistance[kPairCount + 1];
int PairCount = 0;

void SortPairTable() {
    for (int a = 1; a <= PairCount - 1; ++a)
        for (int b = a + 1; b <= PairCount; ++b)
            if (PairDistance[b] < PairDistance[a]) {
                std::swap(PairBallA[a], PairBallA[b]);
                std::swap(PairBallB[a], PairBallB[b]);
                std::swap(PairDistance[a], PairDistance[b]);
            }
}

void ResolveCollisions() {
    PairCount = 0;
    for (int a = 0; a <= 14; ++a)
        for (int b = a + 1; b <= 15; ++b) {
            PairCount = PairCount + 1;
            PairBallA[PairCount] = a;
            PairBallB[PairCount] = b;
            const double dy = game.BallY[a] - game.BallY[b];
            const double dx = game.BallX[a] - game.BallX[b];
            PairDistance[PairCount] = std::sqrt(dy * dy + dx * dx);
        }
    SortPairTable();
    TableState table = TableFromGame(game);
    for (int k = 1; k <= PairCount; ++k) {
        if (PairDistance[k] >= kBallDiameter)
            continue;
        SeparateAndRespond(table, static_cast<int>(PairBallA[k]), static_cast<int>(PairBallB[k]),
                           PairDistance[k]);
    }
    TableToGame(table, game);
}

} // namespace pool
