# The recovery's tests make damaged pictures with the project's GIF writer.
target_link_libraries(test_shell PRIVATE zavo_gifwriter)
