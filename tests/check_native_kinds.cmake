# The compile-time check of native argument kinds (host/hook.h), shown at work: the calls of
# native_kinds_cases.cpp with the right kinds compile, and each case's call with a wrong
# argument fails to compile with the check's message, naming the native, the argument's
# position (from 0) and the type it was given.
#   cmake -DCXX=compiler -DSRC=source-root -P check_native_kinds.cmake

# name|what the compiler must say|...
set(cases
    "float_given_int_literal|Argument<native_args::N_SET_VELOCITY, 1, int>|a float argument (F) takes a float"
    "float_given_int_variable|Argument<native_args::N_TEXT_SCALE, 1, int>|a float argument (F) takes a float"
    "float_given_double|Argument<native_args::N_TEXT_SCALE, 0, double>|a float argument (F) takes a float"
    "float_given_int_with_a_result|Argument<native_args::N_WORLD_TO_SCREEN, 2, int>|a float argument (F)"
    "int_given_float|Argument<native_args::N_SET_HEALTH, 1, float>|an int argument (I) takes an int"
    "int_given_null|Argument<native_args::N_PIN, 0, std::nullptr_t>|an int argument (I) takes an int"
    "int_given_pointer|Argument<native_args::N_PIN, 0, int*>|an int argument (I) takes an int"
    "int_given_text|Argument<native_args::N_CLEAR_TASKS, 1, const char*>|an int argument (I) takes an int"
    "text_given_int|Argument<native_args::N_REQUEST_ANIM_DICT, 0, int>|a text argument (T) takes a const char*"
    "text_given_int_zero_last|Argument<native_args::N_RAGDOLL, 6, int>|a text argument (T) takes a const char*"
    "text_given_address|Argument<native_args::N_REQUEST_ANIM_DICT, 0, int*>|a text argument (T)"
    "address_given_int|Argument<native_args::N_SCREEN_RESOLUTION, 0, int>|an address argument (A) takes a pointer"
    "address_given_text|Argument<native_args::N_SCREEN_RESOLUTION, 1, const char*>|an address argument (A)"
    "address_given_float|Argument<native_args::N_WORLD_TO_SCREEN, 4, float>|an address argument (A)"
    "one_argument_too_few|this native takes another number of arguments")

set(failed "")
function(compile case out rc)
  set(def "")
  if(case)
    set(def -DVX_KIND_CASE_${case})
  endif()
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -I${SRC}/src ${def} ${SRC}/tests/native_kinds_cases.cpp
                  RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out} "${text}" PARENT_SCOPE)
  set(${rc} "${result}" PARENT_SCOPE)
endfunction()

compile("" out rc)
if(NOT rc EQUAL 0)
  message(SEND_ERROR "the calls with the right kinds do not compile:\n${out}")
endif()

foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(POP_FRONT parts name)
  compile("${name}" out rc)
  if(rc EQUAL 0)
    message(SEND_ERROR "${name}: compiles, but its argument has the wrong kind")
    continue()
  endif()
  foreach(want IN LISTS parts)
    string(FIND "${out}" "${want}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${name}: the compiler does not say \"${want}\":\n${out}")
    endif()
  endforeach()
  # Exactly one complaint: the wrong argument, and nothing else in the file.
  string(REGEX MATCHALL "error:" errors "${out}")
  list(LENGTH errors count)
  if(NOT count EQUAL 1)
    message(SEND_ERROR "${name}: ${count} errors, expected one:\n${out}")
  endif()
endforeach()
