#pragma once
// Watches real-table strokes from outside: every event and every frame
// between them, the deepest overlap of two balls, whether the energy ever
// rose, whether the shot ran into the event cap, and where the balls came to
// rest. Shared by the property test and the long sweeps in tools/.

#include <cstdint>
#include <string>

#include "table/CueTip.h"
#include "table/Physics.h"

namespace pool::test {

struct StrokeAudit {
    double deepestOverlap = 0;       // pixels, at any moment
    double deepestOverlapAtRest = 0; // pixels, once every ball has stopped
    double energyRise = 0;           // the largest rise between two moments (relative)
    int events = 0;
    int separations = 0;        // collisions whose balls were moved a hair apart
    int blockedSeparations = 0; // of them, where a third ball had to be pushed aside
    bool capped = false;        // the shot ran into the event cap
    bool offTheCloth = false;   // a ball at rest outside the cushions' lines
    bool moving = false;        // a ball still moving when the shot ended
};

StrokeAudit AuditStroke(const TableState& table, double angleDegrees, double speed, CueTip tip);

// Random strokes, the same on every machine.
class StrokeRandom {
  public:
    explicit StrokeRandom(uint64_t seed) : state_(seed) {}
    // Uniform in [lo, hi).
    double Uniform(double lo, double hi);

  private:
    uint64_t state_;
};

enum class StrokeSet : uint8_t {
    IntoRack,        // a full rack, the cue ball behind the line, any speed and tip
    Scattered,       // balls anywhere on the table
    FrozenOnCushion, // an object ball touching a cushion, the cue ball into it
};
// One stroke of a set: the table and the stroke.
struct RandomStroke {
    TableState table;
    double angle, speed;
    CueTip tip;
};
RandomStroke MakeStroke(StrokeSet set, StrokeRandom& random);
std::string NameOf(StrokeSet set);

} // namespace pool::test
