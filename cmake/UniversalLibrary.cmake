# kt8_add_universal_library(NAME OUTPUT TARGET_PREFIX): the universal library OUTPUT, holding the
# builds of the library targets TARGET_PREFIX<model> for every data model, as the custom target
# NAME. It is written again whenever one of the builds changes, or the tool that writes it.
function(kt8_add_universal_library name output target_prefix)
  set(builds "")
  set(targets "")
  foreach(model IN LISTS KT8_DATA_MODELS)
    list(APPEND builds "${model}=$<TARGET_FILE:${target_prefix}${model}>")
    list(APPEND targets ${target_prefix}${model})
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND kt8-universal ${output} ${builds}
    DEPENDS kt8-universal ${targets}
    COMMENT "Writing the universal library ${output}"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${output})
endfunction()
