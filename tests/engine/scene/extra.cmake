# The scene tests need only the scene module; linking it alone keeps them
# building (and quick to link) while the backends above it change.
set_property(TARGET ${CITYDRIVE_TEST_TARGET} PROPERTY LINK_LIBRARIES
             engine_scene GTest::gtest GTest::gtest_main GTest::gmock)
