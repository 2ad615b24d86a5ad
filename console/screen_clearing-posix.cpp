#include "console/screen_clearing.h"

namespace symbols {

void clearConsoleScreen(int /*output*/) {}

}  // namespace symbols
