# redrawDesktop, colour-file reloads included, against a plain fill of the frame buffer.
add_executable(bench_desktop ${CMAKE_CURRENT_LIST_DIR}/desktop_bench.cpp)
target_link_libraries(bench_desktop PRIVATE zavo_shell benchmark::benchmark)
