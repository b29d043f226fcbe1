# The film writers of --video, frames a second each, the GIF writer as the peer.
add_executable(bench_video ${CMAKE_CURRENT_LIST_DIR}/video_bench.cpp)
target_link_libraries(bench_video PRIVATE zavo_console benchmark::benchmark)
