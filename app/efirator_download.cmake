# A diagnostic command: one download exactly as the player makes it.
add_executable(efirator-download ${CMAKE_CURRENT_LIST_DIR}/efirator_download.cpp ${CMAKE_CURRENT_LIST_DIR}/url_argument.cpp)
target_link_libraries(efirator-download PRIVATE directory)
efirator_warnings(efirator-download)
install(TARGETS efirator-download RUNTIME DESTINATION ${EFIRATOR_PROGRAM_DIR})
