# The editor program's refusals: each bad size or count must exit 2 with one
# line saying why, before any work is done (a script runs the real program).
if(TARGET level_editor)
  add_dependencies(${CITYDRIVE_TEST_TARGET} level_editor)
  add_test(NAME LevelEditor.RefusesSizesAndCountsOutOfRange
           COMMAND ${CMAKE_COMMAND} -DEDITOR=$<TARGET_FILE:level_editor>
                   -P ${CMAKE_CURRENT_LIST_DIR}/editor_refusals.cmake)
  set_tests_properties(LevelEditor.RefusesSizesAndCountsOutOfRange PROPERTIES
                       ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy" TIMEOUT 30)
endif()
