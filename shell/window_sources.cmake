set(SHELL_WINDOW_SOURCES window.cpp)
