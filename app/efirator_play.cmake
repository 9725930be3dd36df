# efirator-play URL [SECONDS]: plays one stream through our sound library, for trying the engine
# by hand and for measuring it against other players.
if(WIN32)
  add_executable(efirator-play ${CMAKE_CURRENT_LIST_DIR}/efirator_play.cpp ${CMAKE_CURRENT_LIST_DIR}/play_end_win32.cpp)
else()
  add_executable(efirator-play ${CMAKE_CURRENT_LIST_DIR}/efirator_play.cpp ${CMAKE_CURRENT_LIST_DIR}/play_end_posix.cpp)
endif()
target_sources(efirator-play PRIVATE ${CMAKE_CURRENT_LIST_DIR}/url_argument.cpp)
target_include_directories(efirator-play PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(efirator-play PRIVATE sound shell_files)
efirator_warnings(efirator-play)
install(TARGETS efirator-play RUNTIME DESTINATION ${EFIRATOR_PROGRAM_DIR})
