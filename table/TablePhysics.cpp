#include "table/TablePhysics.h"

#include <cmath>

#include "table/RealPhysics.h"

namespace pool {

namespace {

// The first touch of the cue ball and the cushions after it, from one step's
// events (cushions come before the collisions within a classic step).
class ContactFacts {
  public:
    void Contact(int step, int a, int b) {
        if (first_ >= 0 || (a != 0 && b != 0))
            return;
        first_ = a == 0 ? b : a;
        step_ = step;
    }
    void Rebound(int step, bool sameStepCounts) {
        if (first_ >= 0 && (step > step_ || (sameStepCounts && step == step_)))
            cushionAfter_ = true;
    }
    int first_ = -1;
    int step_ = 0;
    bool cushionAfter_ = false;
};

class ClassicPhysics final : public ShotPhysics {
  public:
    TableKind Kind() const override { return TableKind::Classic; }
    void Strike(TableState& table, double angleDegrees, double speed, CueTip) override {
        StrikeCueBall(table, angleDegrees, speed);
    }
    bool Moving(const TableState& table) const override { return AnyBallRolling(table); }
    void StepFrame(TableState& table, int frame, std::vector<Drop>& drops, ShotEvents* events) override {
        step_.contacts.clear();
        step_.rebounds.clear();
        StepTable(table, frame, drops, &step_);
        for (const ShotEvents::Contact& c : step_.contacts)
            facts_.Contact(c.step, c.ballA, c.ballB);
        for (const ShotEvents::Rebound& r : step_.rebounds)
            if (DrivenIntoCushion(r))
                facts_.Rebound(r.step, false);
        firstContact_ = facts_.first_;
        cushionAfterContact_ = facts_.cushionAfter_;
        if (events) {
            events->contacts.insert(events->contacts.end(), step_.contacts.begin(), step_.contacts.end());
            events->rebounds.insert(events->rebounds.end(), step_.rebounds.begin(), step_.rebounds.end());
        }
    }

  private:
    ShotEvents step_;
    ContactFacts facts_;
};

// The step (frame) in which an event at `time` happens: frame k runs the
// events in (k, k + 1], and frame 0 those at the stroke itself.
int FrameOf(double time) {
    const double up = std::ceil(time);
    return up < 1 ? 0 : static_cast<int>(up) - 1;
}

class RealPhysics final : public ShotPhysics {
  public:
    TableKind Kind() const override { return TableKind::Real; }
    void Strike(TableState& table, double angleDegrees, double speed, CueTip tip) override {
        shot_.Strike(table, angleDegrees, speed, tip);
        shot_.WriteTable(table);
    }
    bool Moving(const TableState&) const override { return shot_.Moving(); }
    void StepFrame(TableState& table, int frame, std::vector<Drop>& drops, ShotEvents* events) override {
        events_.clear();
        shot_.AdvanceTo(frame + 1, &events_);
        Record(events_, drops, events);
        shot_.WriteTable(table);
    }
    // The rest of the shot at once.
    int EventCount() const { return shot_.EventCount(); }
    int Finish(TableState& table, std::vector<Drop>& drops, ShotEvents* events) {
        events_.clear();
        const bool moved = shot_.Moving();
        const double end = shot_.RunToEnd(&events_);
        Record(events_, drops, events);
        shot_.WriteTable(table);
        return moved ? FrameOf(end) + 1 : 0;
    }

  private:
    void Record(const std::vector<real::Event>& happened, std::vector<Drop>& drops, ShotEvents* events) {
        for (const real::Event& e : happened) {
            const int frame = FrameOf(e.time);
            switch (e.kind) {
            case real::EventKind::Pocket:
                drops.push_back({e.ball, frame, e.pocket});
                break;
            case real::EventKind::Collision:
                facts_.Contact(frame, e.ball, e.other);
                if (events)
                    events->contacts.push_back({frame, e.ball, e.other, e.speedA, e.speedB});
                break;
            case real::EventKind::Cushion: {
                // A ball that lay on the cushion's line and was only drawn
                // against it by its spin was not driven into the cushion.
                const ShotEvents::Rebound rebound{frame, e.ball, e.cushion, e.speedA};
                if (!DrivenIntoCushion(rebound))
                    break;
                facts_.Rebound(frame, true);
                if (events)
                    events->rebounds.push_back(rebound);
                break;
            }
            case real::EventKind::Slide:
            case real::EventKind::Stop:
                break;
            }
        }
        firstContact_ = facts_.first_;
        cushionAfterContact_ = facts_.cushionAfter_;
    }
    real::RealShot shot_;
    std::vector<real::Event> events_;
    ContactFacts facts_;
};

} // namespace

std::unique_ptr<ShotPhysics> MakeShotPhysics(TableKind kind) {
    if (kind == TableKind::Real)
        return std::make_unique<RealPhysics>();
    return std::make_unique<ClassicPhysics>();
}

ShotResult SimulateShotOn(TableKind kind, TableState& table, double angleDegrees, double speed, CueTip tip,
                          ShotEvents* events) {
    ShotResult result;
    if (kind == TableKind::Real) {
        RealPhysics physics;
        physics.Strike(table, angleDegrees, speed, tip);
        result.steps = physics.Finish(table, result.drops, events);
        result.events = physics.EventCount();
        result.firstContact = physics.FirstContact();
        result.cushionAfterContact = physics.CushionAfterContact();
        return result;
    }
    ClassicPhysics physics;
    physics.Strike(table, angleDegrees, speed, tip);
    while (physics.Moving(table)) {
        physics.StepFrame(table, result.steps, result.drops, events);
        ++result.steps;
    }
    result.firstContact = physics.FirstContact();
    result.cushionAfterContact = physics.CushionAfterContact();
    return result;
}

} // namespace pool
