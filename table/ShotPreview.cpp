#include "table/ShotPreview.h"

#include <cmath>

#include "table/RealPhysics.h"

namespace pool {

namespace {

constexpr double kRadius = 13;
// A classic shot lasts at most a few thousand steps; a shot that never ends
// is not drawn further than this.
constexpr int kMaxClassicSteps = 20000;
// The real table's cue ball is sampled every half frame, smooth enough for a
// curving ball.
constexpr double kSample = 0.5;
constexpr int kMaxSamples = 20000;

double Degrees(double vx, double vy) {
    // y grows down the screen; the aim's angles grow counter-clockwise.
    return std::atan2(-vy, vx) * 180 / kPi;
}

bool OnTable(const TableState& table, int ball) {
    return std::fabs(table.x[ball]) < 5000 && std::fabs(table.y[ball]) < 5000;
}

// A line of ball centres that ends once it is `limit` long. Points in a
// straight run are merged, so a ball sampled every half frame draws as one
// line until it turns.
class PathLine {
  public:
    PathLine(std::vector<PreviewPoint>& points, double limit) : points_(points), limit_(limit) {}

    void Start(PreviewPoint p) {
        points_.assign(1, p);
        length_ = 0;
    }
    // Goes on to p; false once the length is used up (the line then ends
    // where it ran out).
    bool Reach(PreviewPoint p) {
        const PreviewPoint last = points_.back();
        const double dx = p.x - last.x, dy = p.y - last.y;
        const double step = std::sqrt(dx * dx + dy * dy);
        if (step == 0)
            return length_ < limit_;
        if (length_ + step >= limit_) {
            const double part = (limit_ - length_) / step;
            Add({last.x + dx * part, last.y + dy * part});
            length_ = limit_;
            return false;
        }
        length_ = length_ + step;
        Add(p);
        return true;
    }
    // Takes back the last point (a classic ball's step beyond a cushion line,
    // which the cushion then puts back on the line).
    void DropLast() {
        if (points_.size() < 2)
            return;
        const PreviewPoint last = points_.back();
        points_.pop_back();
        const PreviewPoint before = points_.back();
        length_ = std::fmax(0.0, length_ - std::hypot(last.x - before.x, last.y - before.y));
    }
    const PreviewPoint& Last() const { return points_.back(); }

  private:
    void Add(PreviewPoint p) {
        const size_t n = points_.size();
        if (n >= 2) {
            // Straight on from the last two points (within a thousandth of a
            // radian): the last one moves instead.
            const PreviewPoint a = points_[n - 2], b = points_[n - 1];
            const double ux = b.x - a.x, uy = b.y - a.y;
            const double vx = p.x - b.x, vy = p.y - b.y;
            const double cross = ux * vy - uy * vx;
            const double along = ux * vx + uy * vy;
            if (along > 0 && std::fabs(cross) <= 1e-3 * along) {
                points_[n - 1] = p;
                return;
            }
        }
        points_.push_back(p);
    }
    std::vector<PreviewPoint>& points_;
    double limit_;
    double length_ = 0;
};

PreviewPoint Centre(const TableState& t, int ball) {
    return {t.x[ball] + kRadius, t.y[ball] + kRadius};
}

// The classic table: its steps, phase by phase as a shot runs them, so that a
// rebound shows where the cushion puts the ball back on its line.
ShotPreview PreviewClassic(TableState t, double angleDegrees, double speed, const PreviewLimits& limits) {
    ShotPreview preview;
    StrikeCueBall(t, angleDegrees, speed);
    PathLine route(preview.route, limits.routeLength);
    PathLine after(preview.cueAfter, limits.afterLength);
    route.Start(Centre(t, 0));
    bool touched = false;
    ShotEvents events;
    std::vector<Drop> drops;
    for (int step = 0; step < kMaxClassicSteps && AnyBallRolling(t); ++step) {
        events.contacts.clear();
        events.rebounds.clear();
        drops.clear();
        PathLine& line = touched ? after : route;
        ApplyCushions(t, step, &events);
        for (const ShotEvents::Rebound& r : events.rebounds)
            if (r.ball == 0 && t.speed[0] > 0) {
                line.DropLast();
                if (!line.Reach(Centre(t, 0)) || (touched && limits.afterStopsAtCushion))
                    return preview;
                break;
            }
        MoveBalls(t);
        ResolveCollisions(t, step, &events);
        int met = -1;
        for (const ShotEvents::Contact& c : events.contacts)
            if (c.ballA == 0 || c.ballB == 0) {
                met = c.ballA == 0 ? c.ballB : c.ballA;
                break;
            }
        if (!line.Reach(Centre(t, 0)))
            return preview;
        if (met >= 0) {
            if (touched)
                return preview; // the next ball: the line ends on it
            touched = true;
            preview.firstBall = met;
            preview.ghost = Centre(t, 0);
            preview.objectFrom = Centre(t, met);
            preview.objectDirection = Degrees(t.vx[met], t.vy[met]);
            after.Start(preview.ghost);
        }
        PotBalls(t, step, drops);
        for (const Drop& d : drops)
            if (d.ball == 0)
                return preview;
        TurnRollingBalls(t);
    }
    return preview;
}

PreviewPoint CentreNow(const real::RealShot& shot, int ball) {
    const real::BallNow now = shot.At(ball);
    return {now.x, now.y};
}

// The real table: from event to event, and every half frame between them.
ShotPreview PreviewReal(const TableState& table, double angleDegrees, double speed, CueTip tip,
                        const PreviewLimits& limits) {
    ShotPreview preview;
    real::RealShot shot;
    shot.Strike(table, angleDegrees, speed, tip);
    if (shot.Piece(0).motion == real::Motion::Pocketed)
        return preview;
    PathLine route(preview.route, limits.routeLength);
    PathLine after(preview.cueAfter, limits.afterLength);
    route.Start(CentreNow(shot, 0));
    bool touched = false;
    real::Event event;
    for (int k = 0; k < kMaxSamples && shot.Moving(); ++k) {
        PathLine& line = touched ? after : route;
        const double until = shot.Time() + kSample;
        const double next = shot.NextEventTime();
        if (!(next >= 0 && next <= until)) {
            shot.AdvanceTo(until);
            if (!line.Reach(CentreNow(shot, 0)) || !shot.At(0).moving)
                return preview;
            continue;
        }
        if (!shot.RunEvent(event))
            break;
        const bool cue = event.ball == 0 || event.other == 0;
        if (!cue)
            continue;
        switch (event.kind) {
        case real::EventKind::Pocket:
            return preview;
        case real::EventKind::Collision: {
            if (!line.Reach(CentreNow(shot, 0)) || touched)
                return preview;
            touched = true;
            const int met = event.ball == 0 ? event.other : event.ball;
            const real::BallNow object = shot.At(met);
            preview.firstBall = met;
            preview.ghost = CentreNow(shot, 0);
            preview.objectFrom = {object.x, object.y};
            preview.objectDirection = object.vx == 0 && object.vy == 0
                                          ? Degrees(object.x - preview.ghost.x, object.y - preview.ghost.y)
                                          : Degrees(object.vx, object.vy);
            after.Start(preview.ghost);
            break;
        }
        case real::EventKind::Cushion:
            if (!line.Reach(CentreNow(shot, 0)) || (touched && limits.afterStopsAtCushion))
                return preview;
            break;
        case real::EventKind::Slide:
            if (!line.Reach(CentreNow(shot, 0)))
                return preview;
            break;
        case real::EventKind::Stop:
            line.Reach(CentreNow(shot, 0));
            return preview;
        }
    }
    return preview;
}

} // namespace

ShotPreview PreviewShot(TableKind kind, const TableState& table, double angleDegrees, double speed,
                        CueTip tip, const PreviewLimits& limits) {
    if (!OnTable(table, 0) || !(speed > 0))
        return {};
    if (kind == TableKind::Real)
        return PreviewReal(table, angleDegrees, speed, tip, limits);
    return PreviewClassic(table, angleDegrees, speed, limits);
}

} // namespace pool
