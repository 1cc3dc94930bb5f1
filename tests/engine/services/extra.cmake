# The HTTPS tests run a loopback server (cpp-httplib) with a certificate made at
# test time through OpenSSL; the PNG they serve is written with stb_image_write.
# The HTTP tests compress bodies with zlib.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(OpenSSL REQUIRED)
pkg_check_modules(TEST_ZLIB REQUIRED IMPORTED_TARGET zlib)
target_link_libraries(${CITYDRIVE_TEST_TARGET} PRIVATE PkgConfig::CPP_HTTPLIB OpenSSL::SSL OpenSSL::Crypto
                      PkgConfig::TEST_ZLIB)
target_include_directories(${CITYDRIVE_TEST_TARGET} PRIVATE /usr/include/stb)
