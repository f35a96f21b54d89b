#include "platform/Desk.h"

namespace pool {

Desk desk;

} // namespace pool
