# Form classes declared from their form files, as Qt's uic does for .ui files:
#
#   orvane_form(<target> CLASS <TfrmX> HEADER <the class's header> DFM <form file>)
#
# generates "<form file name>.form.h", which the class's header includes and whose
# ORVANE_FORM_COMPONENTS(TfrmX) the class body expands (the components the file creates, as
# published fields), and a source added to <target> that registers the class's run-time type
# information (those fields, every handler the file names, the class's DeclarePublished hook if
# it has one) and the form file itself, at load time. A handler the class lacks fails the build
# at its line of the form file. See docs/forms.md.
set(ORVANE_FORM_INDEX ${PROJECT_BINARY_DIR}/tools/form_classes.idx)

function(orvane_form target)
  cmake_parse_arguments(ARG "" "CLASS;HEADER;DFM" "" ${ARGN})
  if(NOT ARG_CLASS OR NOT ARG_HEADER OR NOT ARG_DFM OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvane_form(${target} CLASS <name> HEADER <file> DFM <file>)")
  endif()
  get_filename_component(dfm ${ARG_DFM} ABSOLUTE)
  get_filename_component(header ${ARG_HEADER} ABSOLUTE)
  file(RELATIVE_PATH include ${PROJECT_SOURCE_DIR} ${header})
  get_filename_component(base ${dfm} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_forms)
  add_custom_command(
    OUTPUT ${dir}/${base}.form.h ${dir}/${base}.form.cpp
    COMMAND orvane-uic form --index ${ORVANE_FORM_INDEX} --class ${ARG_CLASS}
            --header ${include} --dfm ${dfm}
            --out-header ${dir}/${base}.form.h --out-source ${dir}/${base}.form.cpp
    DEPENDS orvane-uic ${dfm} ${ORVANE_FORM_INDEX}
    COMMENT "Generating ${ARG_CLASS} from ${base}.dfm"
    VERBATIM)
  target_sources(${target} PRIVATE ${dir}/${base}.form.cpp ${dir}/${base}.form.h)
  target_include_directories(${target} PUBLIC ${dir})
  add_dependencies(${target} orvane_form_index)
endfunction()
