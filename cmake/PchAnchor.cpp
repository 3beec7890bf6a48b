// Compiled only so that its target builds a precompiled header for others to
// reuse (tessaro_precompiled_headers in cmake/TessaroBuild.cmake).
