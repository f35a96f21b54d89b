#include "table/Collisions.h"

#include <cmath>
#include <utility>

#include "table/GameState.h"

namespace pool {

double PairBallA[kPairCount + 1];
double PairBallB[kPairCount + 1];
double PairDistance[kPairCount + 1];
int PairCount = 0;

namespace {

bool AtRest(int i) {
    return game.BallVX[i] == 0 && game.BallVY[i] == 0;
}

// Sends ball p, which has just been given its new speed, away from ball q
// along the line through their two positions.
void Kick(int p, int q) {
    const double S = game.BallSpeed[p];
    const double dx = game.BallX[p] - game.BallX[q];
    const double dy = game.BallY[p] - game.BallY[q];
    if (dx != 0 && dy != 0) {
        const double t = std::fabs(dx / dy);
        game.BallVY[p] = std::sqrt(S * S / (t * t + 1));
        game.BallVX[p] = t * game.BallVY[p];
        if (dx < 0)
            game.BallVX[p] = -game.BallVX[p];
        if (dy < 0)
            game.BallVY[p] = -game.BallVY[p];
    } else if (dx != 0) {
        game.BallVY[p] = 0;
        game.BallVX[p] = dx > 0 ? S : -S;
    } else {
        game.BallVX[p] = 0;
        game.BallVY[p] = dy > 0 ? S : -S;
    }
}

// Moves ball `mover` by its share s of the overlap, away from `other` along
// each axis in which it moves; along an axis without motion it always goes
// right or down.
void Push(int mover, int other, double s) {
    if (game.BallVX[mover] == 0 || game.BallX[mover] >= game.BallX[other])
        game.BallX[mover] = game.BallX[mover] + s;
    else
        game.BallX[mover] = game.BallX[mover] - s;
    if (game.BallVY[mover] == 0 || game.BallY[mover] >= game.BallY[other])
        game.BallY[mover] = game.BallY[mover] + s;
    else
        game.BallY[mover] = game.BallY[mover] - s;
}

void Separate(int a, int b, double d) {
    if (game.BallSpeed[a] > 0) {
        const double s = (26 - d) * game.BallSpeed[a] / (game.BallSpeed[a] + game.BallSpeed[b]);
        Push(a, b, s);
    }
    if (game.BallSpeed[b] > 0) {
        const double s = (26 - d) * game.BallSpeed[b] / (game.BallSpeed[a] + game.BallSpeed[b]);
        Push(b, a, s);
    }
}

// Ball `struck` at rest, ball `striker` moving.
void StrikeRestingBall(int struck, int striker) {
    game.BallSpeed[struck] = game.BallSpeed[striker] * 0.8;
    Kick(struck, striker);
    game.BallVX[striker] = game.BallVX[striker] - game.BallVX[struck];
    game.BallVY[striker] = game.BallVY[striker] - game.BallVY[struck];
    game.BallSpeed[striker] =
        std::sqrt(game.BallVX[striker] * game.BallVX[striker] + game.BallVY[striker] * game.BallVY[striker]);
}

void Respond(int a, int b) {
    const double a0x = game.BallVX[a], a0y = game.BallVY[a];
    const double b0x = game.BallVX[b], b0y = game.BallVY[b];
    const bool aRests = AtRest(a);
    const bool bRests = AtRest(b);
    if (aRests && !bRests) {
        StrikeRestingBall(a, b);
    } else if (!aRests && bRests) {
        StrikeRestingBall(b, a);
    } else if (!aRests && !bRests) {
        game.BallVX[a] = 0.8 * (0.8 * b0x + 0.2 * a0x);
        game.BallVY[a] = 0.8 * (0.8 * b0y + 0.2 * a0y);
        game.BallSpeed[a] = std::sqrt(game.BallVX[a] * game.BallVX[a] + game.BallVY[a] * game.BallVY[a]);
        game.BallVX[b] = 0.8 * (0.8 * a0x + 0.2 * b0x);
        game.BallVY[b] = 0.8 * (0.8 * a0y + 0.2 * b0y);
        game.BallSpeed[b] = std::sqrt(game.BallVX[b] * game.BallVX[b] + game.BallVY[b] * game.BallVY[b]);
    }
}

} // namespace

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
    for (int k = 1; k <= PairCount; ++k) {
        if (PairDistance[k] >= kBallDiameter)
            continue;
        const int a = static_cast<int>(PairBallA[k]);
        const int b = static_cast<int>(PairBallB[k]);
        Separate(a, b, PairDistance[k]);
        Respond(a, b);
    }
}

} // namespace pool
