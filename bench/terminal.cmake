# The terminal's feed of host output (libvterm through the guard, the flood layout, the cells
# drawn) against libvterm alone on the same bytes.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM_BENCH REQUIRED IMPORTED_TARGET vterm)
add_executable(bench_terminal ${CMAKE_CURRENT_LIST_DIR}/terminal_bench.cpp)
target_link_libraries(bench_terminal PRIVATE zavo_shell PkgConfig::VTERM_BENCH)
