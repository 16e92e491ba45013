if(KT8_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Every program started under the sanitizers, the tests' helpers included, knows which
  # leaks at exit are the font libraries' own.
  add_library(kt8_leak_suppressions OBJECT ${CMAKE_CURRENT_LIST_DIR}/leak_suppressions.cpp)
  link_libraries(kt8_leak_suppressions)
endif()
