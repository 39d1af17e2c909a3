# comwedge_add_resources(target): links the program resources (icon
# "MAINICON", version record, manifest) into a Windows executable. The
# resource script is compiled by windres into an object of its own, so no
# directory needs the RC language enabled.
function(comwedge_add_resources target)
  set(COMWEDGE_RESOURCE_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(COMWEDGE_ICON ${PROJECT_SOURCE_DIR}/resources/comwedge.ico)
  set(COMWEDGE_MANIFEST ${COMWEDGE_RESOURCE_DIR}/comwedge.manifest)
  set(script ${CMAKE_BINARY_DIR}/resources/comwedge.rc)
  set(object ${CMAKE_BINARY_DIR}/resources/comwedge.res.o)
  if(NOT TARGET comwedge_resources)
    configure_file(${COMWEDGE_RESOURCE_DIR}/comwedge.rc.in ${script} @ONLY)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_RC_COMPILER} -O coff --codepage=65001 -i ${script} -o ${object}
      DEPENDS ${script} ${COMWEDGE_ICON} ${COMWEDGE_MANIFEST}
      COMMENT "Compiling the program resources"
      VERBATIM)
    add_custom_target(comwedge_resources DEPENDS ${object})
  endif()
  add_dependencies(${target} comwedge_resources)
  target_sources(${target} PRIVATE ${object})
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
endfunction()
