# The render tests read the PNGs they write with stb and check SDL/EGL state
# directly.
if(NOT TARGET PkgConfig::CDR_RENDER_TEST_LIBS)
  pkg_check_modules(CDR_RENDER_TEST_LIBS REQUIRED IMPORTED_TARGET sdl2 egl)
endif()
target_link_libraries(${CITYDRIVE_TEST_TARGET} PRIVATE PkgConfig::CDR_RENDER_TEST_LIBS)
target_include_directories(${CITYDRIVE_TEST_TARGET} PRIVATE /usr/include/stb)
