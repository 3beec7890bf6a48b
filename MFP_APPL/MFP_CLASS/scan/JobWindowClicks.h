#pragma once

// Left clicks in the browser and the one-click window, the windows a user
// could start another job from. Main thread only.
void acceptLeftClicksInJobWindows(bool accept);
