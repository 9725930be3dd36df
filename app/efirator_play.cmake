# efirator-play URL [SECONDS]: plays one stream through our sound library, for trying the engine
# by hand and for measuring it against other players.
add_executable(efirator-play ${CMAKE_CURRENT_LIST_DIR}/efirator_play.cpp)
target_link_libraries(efirator-play PRIVATE sound)
efirator_warnings(efirator-play)
install(TARGETS efirator-play RUNTIME DESTINATION bin)
