#pragma once

// A view that goes before the picture lists naming it as their owner: each
// such list forgets it, so that the list's end (which removes its records'
// tool-tip areas from the owner) calls nothing on a destroyed view. The
// view's destructor calls this. Main thread only.

class RosterkeepParentView;

void rosterkeepParentViewGone(const RosterkeepParentView* view);
