# The option tests need only the header; the executable tests run the real
# program, so it is built first and its path handed over; the harness tests
# boot it in process.
set_property(TARGET ${CITYDRIVE_TEST_TARGET} PROPERTY LINK_LIBRARIES
             test_support GTest::gtest GTest::gtest_main GTest::gmock)
target_include_directories(${CITYDRIVE_TEST_TARGET} PRIVATE ${CITYDRIVE_ROOT})
if(TARGET citydrive)
  add_dependencies(${CITYDRIVE_TEST_TARGET} citydrive)
  target_compile_definitions(${CITYDRIVE_TEST_TARGET} PRIVATE CITYDRIVE_APP_PATH="$<TARGET_FILE:citydrive>")
endif()
