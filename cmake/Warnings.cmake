# Warnings for our own targets: quarix_warnings(<target>). Clang (the
# fuzzing and thread-sanitizer builds) has no -Wshadow=local.
function(quarix_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic
    $<$<OR:$<COMPILE_LANG_AND_ID:CXX,GNU>,$<COMPILE_LANG_AND_ID:C,GNU>>:-Wshadow=local>
    -Wnon-virtual-dtor -Wno-missing-field-initializers)
endfunction()
