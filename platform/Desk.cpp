#include "platform/Desk.h"

namespace pool {

// Without pictures until the table window loads them.
Desk desk{DeskPictures::Unloaded{}};

} // namespace pool
