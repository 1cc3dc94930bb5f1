# The widget tests link the UI module and what it stands on (quick to link
# while other engine modules change).
set_property(TARGET ${CITYDRIVE_TEST_TARGET} PROPERTY LINK_LIBRARIES
             engine_ui engine_render engine_platform GTest::gtest GTest::gtest_main GTest::gmock)
