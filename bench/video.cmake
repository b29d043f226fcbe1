# The film writers of --video, frames a second each, the GIF writer as the peer.
# The libav writer is compiled in, as in the program's plugin.
if(ZAVO_FILMS)
add_executable(bench_video ${CMAKE_CURRENT_LIST_DIR}/video_bench.cpp
                           ${CMAKE_SOURCE_DIR}/console/capture/av/av_video.cpp)
target_link_libraries(bench_video PRIVATE zavo_console benchmark::benchmark PkgConfig::LIBAV)
endif()
