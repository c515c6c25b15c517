if(QUARIX_SANITIZE AND QUARIX_TSAN)
  message(FATAL_ERROR "QUARIX_SANITIZE and QUARIX_TSAN cannot be combined: build them in two folders")
endif()
if(QUARIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer, with clang (scripts/tsan.sh): gcc's runtime is older and
# slower, and the fuzz targets already build with clang.
if(QUARIX_TSAN)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUARIX_TSAN builds with clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# Either sanitizer brings its own allocator and operator new, which come
# first in the process; the wiring that depends on that asks this.
if(QUARIX_SANITIZE OR QUARIX_TSAN)
  set(QUARIX_ANY_SANITIZER ON)
else()
  set(QUARIX_ANY_SANITIZER OFF)
endif()
