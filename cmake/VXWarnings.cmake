# Our own code builds without warnings; third-party code (JUCE) gets none of these flags.
function(vx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # Floating-point results must not depend on whether the compiler fuses multiply-adds.
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()
