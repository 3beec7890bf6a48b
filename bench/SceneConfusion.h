#pragma once

// The confusion table of filing by content: every picture of the
// evaluation set (tools/sceneset) classified through
// MFPIndexManager::autoClassificationForPath, the call the Classify button
// makes, counted by true kind and filed code, with OpenCV's LBP frontal
// (improved) and profile cascades run on the same photos as the face peer.
// The index lives in a private home; the set is written into `folder` once
// and reused while its truth.tsv is there.

#include <QString>

namespace SceneConfusion {

// Prints the table, each miss and the face peer's figures; false when the
// set could not be made or read.
bool run(const QString& folder);

} // namespace SceneConfusion
