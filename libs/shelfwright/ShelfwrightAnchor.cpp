// The shared library's sources come from its sub-folders; this unit only
// gives the target a source of its own while they are added.
