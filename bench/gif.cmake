# showGifPicture against giflib and stb_image on a folder of pictures (bench/gif_bench.cpp);
# the default folder is made at build time by bench/make_pictures.sh.
find_package(GIF REQUIRED)
set(zavo_gif_bench_pictures ${CMAKE_CURRENT_BINARY_DIR}/gif_pictures)
add_custom_command(
  OUTPUT ${zavo_gif_bench_pictures}/.made
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/make_pictures.sh ${zavo_gif_bench_pictures}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_pictures.sh
  COMMENT "Making the GIF benchmark's pictures")
add_custom_target(gif_bench_pictures ALL DEPENDS ${zavo_gif_bench_pictures}/.made)

add_executable(gif_bench ${CMAKE_CURRENT_LIST_DIR}/gif_bench.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/stb_image.cpp)
# Someone else's code: its warnings are not ours to fix.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/stb_image.cpp PROPERTIES COMPILE_OPTIONS -w)
target_link_libraries(gif_bench PRIVATE zavo_gif GIF::GIF benchmark::benchmark)
target_compile_definitions(gif_bench PRIVATE ZAVO_GIF_BENCH_PICTURES="${zavo_gif_bench_pictures}")
add_dependencies(gif_bench gif_bench_pictures)
