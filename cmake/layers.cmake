# The layers of the program. Each library of ours names its layer; a library may link only
# libraries of the layers its own layer may use, and its sources may include headers only
# from those folders. Both are checked when the build is configured, so an upward dependency
# fails the build at once.
#
#   app -> panel -> session -> capture, editor, effects, output -> imaging, base -> platform

set(KVC_LAYER_USES_app      panel session capture editor effects output imaging base platform)
set(KVC_LAYER_USES_panel    session capture editor effects output imaging base platform)
set(KVC_LAYER_USES_session  capture editor effects output imaging base platform)
set(KVC_LAYER_USES_editor   effects output imaging base platform)
set(KVC_LAYER_USES_capture  effects imaging base platform)
set(KVC_LAYER_USES_output   effects imaging base platform)
set(KVC_LAYER_USES_effects  imaging base platform)
set(KVC_LAYER_USES_imaging  platform)
set(KVC_LAYER_USES_base     platform)
set(KVC_LAYER_USES_platform "")

set_property(GLOBAL PROPERTY KVC_LAYERED_TARGETS "")

# Declares the layer of a library or executable of ours.
function(kvc_layer target layer)
  if(NOT DEFINED KVC_LAYER_USES_${layer})
    message(FATAL_ERROR "kvc_layer: unknown layer '${layer}' for ${target}")
  endif()
  set_property(TARGET ${target} PROPERTY KVC_LAYER ${layer})
  set_property(GLOBAL APPEND PROPERTY KVC_LAYERED_TARGETS ${target})
endfunction()

# Fails the configuration when a library links, or a source includes, a layer above it.
function(kvc_check_layers)
  get_property(targets GLOBAL PROPERTY KVC_LAYERED_TARGETS)
  set(layers app panel session capture editor effects output imaging base platform)
  foreach(target IN LISTS targets)
    get_target_property(layer ${target} KVC_LAYER)
    set(allowed ${layer} ${KVC_LAYER_USES_${layer}})
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(ilinks ${target} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS links ilinks)
      if(TARGET ${dep})
        get_target_property(dep_layer ${dep} KVC_LAYER)
        if(dep_layer AND NOT dep_layer IN_LIST allowed)
          message(FATAL_ERROR
            "Layer violation: ${target} (${layer}) links ${dep} (${dep_layer}). "
            "See docs/architecture.md.")
        endif()
      endif()
    endforeach()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.(h|cpp)$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${source_dir}/${source}")
      endif()
      if(NOT EXISTS "${source}")
        continue()
      endif()
      file(STRINGS "${source}" includes REGEX "^#include \"[a-z_0-9]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([a-z_0-9]+)/.*" "\\1" folder "${line}")
        if(folder IN_LIST layers AND NOT folder IN_LIST allowed)
          message(FATAL_ERROR
            "Layer violation: ${source} (${layer}) includes ${line}. See docs/architecture.md.")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
