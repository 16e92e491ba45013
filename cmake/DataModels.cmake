# The platform is built in two data models, as the device's 32-bit and 64-bit builds:
# KT8_DATA_MODEL=32 gives float geometry and a signed-char BOOL, 64 gives double and bool.
set(KT8_DATA_MODELS 32 64)

function(kt8_use_data_model target model)
  target_compile_definitions(${target} PUBLIC KT8_DATA_MODEL=${model})
endfunction()
