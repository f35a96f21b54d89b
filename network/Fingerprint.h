#pragma once
// Numbers that two copies of the game compare: the fingerprint of their
// physics, exchanged when they meet, and the hash of a match, exchanged after
// every shot.

#include <cstdint>

#include "progress/ProgressFile.h"

namespace pool::net {

// A hash of where the golden break (full strength at 0.8 degrees from the
// rack) leaves every ball, the steps it takes and the balls it drops. Two
// builds whose shots would not end bit for bit alike differ here.
uint64_t PhysicsFingerprint();

// A hash of every value of the stored part of a match, the exact bits of the
// decimals included.
uint64_t MatchHash(const ProgressRecord& record);

} // namespace pool::net
