# Runs the products part on a folder of pairs and checks that its lines and totals agree: every
# total recounted from the pairs' lines, no more hits than transitions, no more of today's hits
# kept than there were, and no impossible transition. No figure is expected.
#   cmake -DPROGRAM=evaluate_massbank -DFOLDER=dir -P CheckProducts.cmake
execute_process(COMMAND ${PROGRAM} --folder ${FOLDER} products
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "evaluate_massbank failed (${status}): ${err}")
endif()
string(REPLACE "\n" ";" out_lines "${out}")
foreach(sum today_written today_hits written measured kept impossible pairs)
  set(${sum} 0)
endforeach()
set(f "[^\t]*")
set(n "([0-9]+)")
foreach(line IN LISTS out_lines)
  if(NOT line MATCHES "^products\t" OR line MATCHES "\tnot measured: ")
    continue()
  endif()
  if(NOT line MATCHES "^products\t${n}\t${f}\t${f}\t${f}\t${f}\t${f}\t${n}\t${n}\t${n}\t${n}\t${n}\t${n}\t${n}$")
    message(FATAL_ERROR "a pair's line does not read: ${line}")
  endif()
  if(CMAKE_MATCH_4 GREATER CMAKE_MATCH_3 OR CMAKE_MATCH_6 GREATER CMAKE_MATCH_5 OR CMAKE_MATCH_7 GREATER CMAKE_MATCH_4
     OR CMAKE_MATCH_7 GREATER CMAKE_MATCH_6)
    message(FATAL_ERROR "more hits than transitions, or more kept than found: ${line}")
  endif()
  math(EXPR pairs "${pairs} + 1")
  math(EXPR today_written "${today_written} + ${CMAKE_MATCH_3}")
  math(EXPR today_hits "${today_hits} + ${CMAKE_MATCH_4}")
  math(EXPR written "${written} + ${CMAKE_MATCH_5}")
  math(EXPR measured "${measured} + ${CMAKE_MATCH_6}")
  math(EXPR kept "${kept} + ${CMAKE_MATCH_7}")
  math(EXPR impossible "${impossible} + ${CMAKE_MATCH_8}")
endforeach()
if(pairs EQUAL 0)
  message(FATAL_ERROR "no pair measured in:\n${out}")
endif()
foreach(total IN ITEMS "product ions measured today: ${today_hits} of ${today_written} "
                       "product ions measured with the structure: ${measured} of ${written} "
                       "today's hits kept with the structure: ${kept} of ${today_hits} "
                       "impossible transitions: 0\n")
  string(FIND "${out}" "${total}" at)
  if(at LESS 0)
    message(FATAL_ERROR "no \"${total}\" (recounted from the lines) in:\n${out}")
  endif()
endforeach()
