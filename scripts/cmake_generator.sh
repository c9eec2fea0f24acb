# Sourced by the build scripts. CMake builds with Ninja when it is installed and with its
# default generator (make) otherwise; a CMAKE_GENERATOR of the caller's own stands, and a
# build folder configured before keeps the generator it was made with.
if [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then
  export CMAKE_GENERATOR=Ninja
fi
# make builds one file at a time unless told otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 4)}"
