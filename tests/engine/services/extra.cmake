# The HTTPS tests run a loopback server (cpp-httplib) with a certificate made at
# test time through OpenSSL; the PNG they serve is written with stb_image_write.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(OpenSSL REQUIRED)
target_link_libraries(${CITYDRIVE_TEST_TARGET} PRIVATE PkgConfig::CPP_HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
target_include_directories(${CITYDRIVE_TEST_TARGET} PRIVATE /usr/include/stb)
