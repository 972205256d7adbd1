# libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer; clang only.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "SORVANE_BUILD_FUZZERS needs clang++ (libFuzzer); set CMAKE_CXX_COMPILER=clang++")
endif()

set(SORVANE_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)

# Instruments a library so the fuzzer sees its coverage.
function(sorvane_instrument_for_fuzzing library)
  target_compile_options(${library} PRIVATE ${SORVANE_FUZZ_FLAGS})
  target_link_options(${library} INTERFACE -fsanitize=address,undefined)
endfunction()

# One fuzzer executable from <name>.cpp in the calling folder, linked to the library it drives.
function(sorvane_add_fuzzer name library)
  add_executable(${name} ${name}.cpp)
  target_compile_options(${name} PRIVATE ${SORVANE_FUZZ_FLAGS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${library})
endfunction()
