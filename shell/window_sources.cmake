# The window layer over Qt; the window icon is compiled in from data/.
qt6_add_resources(SHELL_WINDOW_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/window_icon.qrc)
set(SHELL_WINDOW_SOURCES
  window.cpp
  window_events.cpp
  window_grid_lines.cpp
  window_held_input.cpp
  window_list_contract.cpp
  window_list_views.cpp
  window_main.cpp
  window_row_icons.cpp
  window_slider.cpp
  window_system_title.cpp
  window_widgets.cpp
  ${SHELL_WINDOW_RESOURCES})
