#pragma once

// The merge windows of the document panel and of the one-click engine
// outlive every merge; the core's quit sequence releases both while Qt runs.

namespace MergeWindows {

void releaseAll();

} // namespace MergeWindows
