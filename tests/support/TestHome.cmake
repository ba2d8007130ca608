# The HOME that CTest gives every test: made fresh before the suite with a .config of one file,
# and checked after it to hold exactly that, so that a test program or a tool it starts that
# writes into the HOME it was given (instead of its own) fails the suite.
#   cmake -DHOME_DIR=... -DSTEP=setup|check -P TestHome.cmake
set(sentinel "${HOME_DIR}/.config/orvalis-test-sentinel")
set(sentinel_text "a .config that the tests leave as it is\n")
if(STEP STREQUAL "setup")
  file(REMOVE_RECURSE "${HOME_DIR}")
  file(WRITE "${sentinel}" "${sentinel_text}")
elseif(STEP STREQUAL "check")
  file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE "${HOME_DIR}" "${HOME_DIR}/*" "${HOME_DIR}/.*")
  file(READ "${sentinel}" text)
  if(NOT found STREQUAL ".config;.config/orvalis-test-sentinel" OR NOT text STREQUAL sentinel_text)
    message(FATAL_ERROR "the tests wrote into the HOME they were given (${HOME_DIR}): ${found}")
  endif()
  message(STATUS "${HOME_DIR} holds only its .config, as it was")
else()
  message(FATAL_ERROR "STEP is setup or check")
endif()
