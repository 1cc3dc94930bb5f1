# The physics tests need only the physics layer and what it stands on, so a
# module being reworked elsewhere does not hold them up.
set_property(TARGET ${CITYDRIVE_TEST_TARGET} PROPERTY LINK_LIBRARIES
  engine_physics GTest::gtest GTest::gtest_main GTest::gmock)
