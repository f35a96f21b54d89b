#include "table/GameState.h"

namespace pool {

GameState game;

} // namespace pool
