set(DIRECTORY_SOURCES text_ops.cpp download.cpp playlist_resolver.cpp)
