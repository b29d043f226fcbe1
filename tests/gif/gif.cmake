# The decoder's tests make their pictures with the project's GIF writer.
target_link_libraries(test_gif PRIVATE zavo_gifwriter)
