# Warnings for our own targets: quarix_warnings(<target>).
function(quarix_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
    -Wno-missing-field-initializers)
endfunction()
