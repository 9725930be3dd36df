set(DIRECTORY_SOURCES text_ops.cpp download.cpp http_url.cpp http_connection.cpp http_head.cpp http_body.cpp playlist_resolver.cpp)
