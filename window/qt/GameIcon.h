#pragma once

#include <QIcon>

namespace pool {

// The game's icon for its windows and the task bar, drawn by the artwork code
// at the usual sizes.
QIcon GameIcon();

} // namespace pool
