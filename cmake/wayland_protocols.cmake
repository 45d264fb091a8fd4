# The client code of Wayland protocols, generated from their XML by wayland-scanner when the
# program is built: for each file a header "<name>-client-protocol.h" (the requests as inline
# functions, the events' listener structures) and the interface tables libwayland marshals
# with, compiled into `target`, whose users include the headers by name.
function(kvc_wayland_protocols target)
  find_program(KVC_WAYLAND_SCANNER wayland-scanner REQUIRED)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols")
  file(MAKE_DIRECTORY "${out}")
  foreach(xml IN LISTS ARGN)
    get_filename_component(name "${xml}" NAME_WE)
    set(header "${out}/${name}-client-protocol.h")
    set(code "${out}/${name}-protocol.c")
    add_custom_command(OUTPUT "${header}"
      COMMAND ${KVC_WAYLAND_SCANNER} client-header "${xml}" "${header}"
      DEPENDS "${xml}" VERBATIM)
    add_custom_command(OUTPUT "${code}"
      COMMAND ${KVC_WAYLAND_SCANNER} private-code "${xml}" "${code}"
      DEPENDS "${xml}" VERBATIM)
    target_sources(${target} PRIVATE "${header}" "${code}")
  endforeach()
  target_include_directories(${target} PUBLIC "${out}")
endfunction()
