// The end of the run ahead to PLATFORM_START's tick (user_clock.h). While
// the program runs ahead nothing leaves the layer: the backend is not told
// that a window is shown (ShowWindow), and no frame is presented, captured,
// fingerprinted or recorded. The program draws every frame as ever, so the
// picture at the tick is the one a run that got there tick by tick draws.
#pragma once

namespace platform {

// The clock goes on from the tick (user_clock.h), the backend is told the
// state of the window it shows, and each shown window's last frame goes
// out whole, as its first.
void finishRunAhead();

}  // namespace platform
