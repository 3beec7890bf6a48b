// Placeholder until the core's first class lands.
