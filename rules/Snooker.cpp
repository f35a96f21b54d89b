#include "rules/Snooker.h"

#include <algorithm>

namespace pool::snooker {

namespace {

int Other(int player) {
    return 1 - player;
}

bool Contains(const std::vector<int>& balls, int ball) {
    return std::find(balls.begin(), balls.end(), ball) != balls.end();
}

int RedsIn(const std::vector<int>& balls) {
    return static_cast<int>(std::count_if(balls.begin(), balls.end(), IsRed));
}

// The ball on after the reds phase's colour, or for the next player.
BallOn AfterReds(int redsOnTable) {
    return redsOnTable > 0 ? BallOn::Red : BallOn::Yellow;
}

std::string Points(int points) {
    return std::to_string(points) + "分";
}

} // namespace

BallOn BallOnOfColour(int colour) {
    return IsColour(colour) ? static_cast<BallOn>(static_cast<int>(BallOn::Yellow) + colour - kYellow)
                            : BallOn::None;
}

int ColourOfBallOn(BallOn on) {
    if (on < BallOn::Yellow || on > BallOn::Black)
        return -1;
    return kYellow + static_cast<int>(on) - static_cast<int>(BallOn::Yellow);
}

Frame NewMatch(int bestOf) {
    Frame frame;
    frame.bestOf = std::max(1, bestOf | 1);
    return frame;
}

void StartNextFrame(Frame& frame) {
    Frame next = NewMatch(frame.bestOf);
    next.framesWon = frame.framesWon;
    next.highestBreak = frame.highestBreak;
    next.breaker = Other(frame.breaker);
    next.striker = next.breaker;
    frame = next;
}

Ruling Judge(const Frame& frame, const Stroke& stroke) {
    Ruling ruling;
    const int colourOn = ColourOfBallOn(frame.on);
    const int nominated = stroke.nominated >= 0 ? stroke.nominated : stroke.firstHit;
    // The free ball: any other object ball nominated stands for the ball on.
    const bool freeBall = frame.freeBall && nominated > 0 && !(frame.on == BallOn::Red && IsRed(nominated)) &&
                          nominated != colourOn;
    int onValue = 0;
    bool firstHitOn = false;
    std::vector<int> mayPot;
    switch (frame.on) {
    case BallOn::Red:
        onValue = 1;
        firstHitOn = IsRed(stroke.firstHit) || (freeBall && stroke.firstHit == nominated);
        for (int red = kFirstRed; red <= kLastRed; ++red)
            mayPot.push_back(red);
        break;
    case BallOn::AnyColour:
        onValue = IsColour(nominated) ? ValueOf(nominated) : 0;
        firstHitOn = IsColour(stroke.firstHit) && stroke.firstHit == nominated;
        if (IsColour(nominated))
            mayPot.push_back(nominated);
        break;
    case BallOn::None:
        ruling.note = "本局已经结束";
        return ruling;
    default:
        onValue = ValueOf(colourOn);
        firstHitOn = stroke.firstHit == colourOn || (freeBall && stroke.firstHit == nominated);
        mayPot.push_back(colourOn);
        break;
    }
    if (freeBall)
        mayPot.push_back(nominated);

    std::string why;
    if (stroke.firstHit <= 0)
        why = "主球没有碰到任何球";
    else if (!firstHitOn)
        why = "主球先碰到的不是目标球";
    else if (stroke.cuePotted)
        why = "主球落袋";
    for (int ball : stroke.potted)
        if (!Contains(mayPot, ball) && why.empty())
            why = "打进了不是目标的球";
    // With a colour on after the reds, the free ball and the ball on both
    // down is no foul; with reds on, each counts.
    ruling.foul = !why.empty();
    if (ruling.foul) {
        int value = std::max(4, onValue);
        if (stroke.firstHit > 0)
            value = std::max(value,
                             freeBall && stroke.firstHit == nominated ? onValue : ValueOf(stroke.firstHit));
        for (int ball : stroke.potted)
            value = std::max(value, freeBall && ball == nominated ? onValue : ValueOf(ball));
        ruling.penalty = value;
        ruling.visitEnds = true;
        ruling.note = "犯规（" + why + "），对方得" + Points(value);
    } else {
        switch (frame.on) {
        case BallOn::Red:
            ruling.scored = RedsIn(stroke.potted) + (freeBall && Contains(stroke.potted, nominated) ? 1 : 0);
            break;
        case BallOn::AnyColour:
            ruling.scored = Contains(stroke.potted, nominated) ? ValueOf(nominated) : 0;
            break;
        default:
            ruling.scored =
                Contains(stroke.potted, colourOn) || (freeBall && Contains(stroke.potted, nominated))
                    ? onValue
                    : 0;
            break;
        }
        ruling.visitEnds = ruling.scored == 0;
        ruling.note = ruling.scored > 0 ? "得" + Points(ruling.scored) : "没有进球，换对方击球";
    }

    // Colours go back while reds are played; in the colours' order only the
    // ball on potted fairly stays down.
    const bool redsPhase = frame.on == BallOn::Red || frame.on == BallOn::AnyColour;
    for (int ball : stroke.potted)
        if (IsColour(ball) && (ruling.foul || redsPhase || ball != colourOn))
            ruling.respot.push_back(ball);
    std::sort(ruling.respot.begin(), ruling.respot.end(), [](int a, int b) { return a > b; });

    // With the black alone on the table, the first score or foul ends the
    // frame, unless it ends level: then the black is played once more.
    if (frame.on == BallOn::Black && (ruling.foul || ruling.scored > 0)) {
        std::array<int, 2> points = frame.points;
        if (ruling.foul)
            points[static_cast<size_t>(Other(frame.striker))] += ruling.penalty;
        else
            points[static_cast<size_t>(frame.striker)] += ruling.scored;
        if (points[0] == points[1] && !frame.respottedBlack) {
            ruling.blackRespotted = true;
            if (!Contains(ruling.respot, kBlack))
                ruling.respot.insert(ruling.respot.begin(), kBlack);
            ruling.note += "；比分相同，重新摆放黑球决胜";
        } else {
            ruling.frameEnds = true;
        }
    }
    return ruling;
}

void Apply(Frame& frame, const Stroke& stroke, const Ruling& ruling) {
    if (frame.on == BallOn::None)
        return;
    const int striker = frame.striker;
    if (ruling.foul)
        frame.points[static_cast<size_t>(Other(striker))] += ruling.penalty;
    else
        frame.points[static_cast<size_t>(striker)] += ruling.scored;
    frame.redsOnTable -= RedsIn(stroke.potted);
    frame.cueInHand = stroke.cuePotted;
    frame.freeBall = false;
    frame.fouled = ruling.foul;

    const BallOn was = frame.on;
    if (!ruling.visitEnds) {
        frame.currentBreak += ruling.scored;
        frame.highestBreak[static_cast<size_t>(striker)] =
            std::max(frame.highestBreak[static_cast<size_t>(striker)], frame.currentBreak);
        const int colourOn = ColourOfBallOn(was);
        if (was == BallOn::Red)
            frame.on = BallOn::AnyColour;
        else if (was == BallOn::AnyColour)
            frame.on = AfterReds(frame.redsOnTable);
        else if (Contains(stroke.potted, colourOn))
            frame.on = colourOn == kBlack ? BallOn::Black : BallOnOfColour(colourOn + 1);
        // A free ball potted in the colours' order leaves the same ball on.
    } else {
        frame.currentBreak = 0;
        frame.striker = Other(striker);
        if (was == BallOn::Red || was == BallOn::AnyColour)
            frame.on = AfterReds(frame.redsOnTable);
    }

    if (ruling.blackRespotted) {
        frame.respottedBlack = true;
        frame.on = BallOn::Black;
        frame.striker = Other(striker);
        frame.cueInHand = true;
        frame.currentBreak = 0;
        frame.fouled = false;
    } else if (ruling.frameEnds) {
        frame.frameOver = true;
        frame.on = BallOn::None;
        frame.fouled = false;
        frame.frameWinner = frame.points[0] > frame.points[1] ? 0 : 1;
        int& won = frame.framesWon[static_cast<size_t>(frame.frameWinner)];
        ++won;
        frame.matchOver = 2 * won > frame.bestOf;
    }
}

void SetSnookeredAfterFoul(Frame& frame, bool snookered) {
    frame.freeBall = frame.fouled && snookered && frame.on != BallOn::None;
}

void OffenderPlaysAgain(Frame& frame) {
    if (!frame.fouled)
        return;
    frame.striker = Other(frame.striker);
    frame.freeBall = false;
    frame.fouled = false;
}

int PointsRemaining(const Frame& frame) {
    constexpr int kAllColours = 2 + 3 + 4 + 5 + 6 + 7;
    switch (frame.on) {
    case BallOn::Red:
        return frame.redsOnTable * 8 + kAllColours;
    case BallOn::AnyColour:
        return 7 + frame.redsOnTable * 8 + kAllColours;
    case BallOn::None:
        return 0;
    default: {
        int left = 0;
        for (int colour = ColourOfBallOn(frame.on); colour <= kBlack; ++colour)
            left += ValueOf(colour);
        return left;
    }
    }
}

bool NeedsSnookers(const Frame& frame, int player) {
    const int behind =
        frame.points[static_cast<size_t>(Other(player))] - frame.points[static_cast<size_t>(player)];
    return behind > PointsRemaining(frame);
}

int SpotFor(int colour, const std::function<bool(int spotColour)>& spotFree) {
    if (spotFree(colour))
        return colour;
    for (int spot = kBlack; spot >= kYellow; --spot)
        if (spotFree(spot))
            return spot;
    return -1;
}

} // namespace pool::snooker
