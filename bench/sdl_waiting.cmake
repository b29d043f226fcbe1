# The least a window can cost while it waits: the floor idle_cpu.sh measures zavo against.
if(ZAVO_SDL)
  add_executable(bench_sdl_waiting ${CMAKE_CURRENT_LIST_DIR}/sdl_waiting.cpp)
  target_link_libraries(bench_sdl_waiting PRIVATE SDL2::SDL2)
endif()
