#pragma once

#include "platform/Desk.h"

namespace pool {

// Fills the window's pictures with the game's artwork and copies the empty
// table into GreenDesk and deskcopy, as the window does when it opens.
void LoadDeskPictures(Desk& target);

} // namespace pool
