# Runs the form generator on form files it or the compiler must refuse, and expects the refusal
# to point at the form file's line: a handler the class lacks, or one that does not fit its event,
# fails the compilation of the generated source; a class the tree does not declare fails the
# generator.
include(${FLAGS})
separate_arguments(CXX_FLAGS UNIX_COMMAND "${CXX_FLAGS}")
list(TRANSFORM DEFINES PREPEND -D)
list(TRANSFORM INCLUDES PREPEND -I)
file(MAKE_DIRECTORY ${OUT})

# Each case: the form's class (its form file is <class>.dfm, the class is in BadForms.h), what must
# refuse it, and the patterns its messages must hold (comma-separated).
set(cases
  "TfrmBadHandler|compiler|TfrmBadHandler.dfm:3:[^\n]*FormShow,TfrmBadHandler.dfm:6:[^\n]*btnOkClick does not fit OnKeyDown of TButton,TfrmBadHandler.dfm:9:[^\n]*btnCancelClick"
  "TfrmBadClass|generator|TfrmBadClass.dfm:4:[0-9]+: error: class TNoSuchControl")
foreach(case ${cases})
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 class)
  list(GET case 1 stage)
  list(GET case 2 expected)
  string(REPLACE "," ";" expected "${expected}")
  execute_process(
    COMMAND ${UIC} form --index ${INDEX} --class ${class} --header tests/forms/bad/BadForms.h
            --dfm ${BAD}/${class}.dfm --out-header ${OUT}/${class}.form.h
            --out-source ${OUT}/${class}.form.cpp
    RESULT_VARIABLE rc ERROR_VARIABLE messages)
  if(stage STREQUAL "compiler")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${class}: the generator refused what the compiler should:\n${messages}")
      continue()
    endif()
    execute_process(
      COMMAND ${CXX} ${CXX_FLAGS} ${OPTIONS} ${DEFINES} ${INCLUDES} -I${OUT} -fsyntax-only
              ${OUT}/${class}.form.cpp
      RESULT_VARIABLE rc ERROR_VARIABLE messages)
  endif()
  if(rc EQUAL 0)
    message(SEND_ERROR "${class}: the ${stage} accepted the form file")
  endif()
  foreach(pattern ${expected})
    if(NOT messages MATCHES "${pattern}")
      message(SEND_ERROR "${class}: no \"${pattern}\" in what the ${stage} said:\n${messages}")
    endif()
  endforeach()
endforeach()
