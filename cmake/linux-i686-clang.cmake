# 32-bit Linux build with clang on the system's 32-bit libstdc++: the
# sanitize preset's compiler, which builds AddressSanitizer and UBSan code
# in about half the time g++ takes.
include(${CMAKE_CURRENT_LIST_DIR}/linux-i686.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
