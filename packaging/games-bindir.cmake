# Run by CPack after staging the install: a Debian game lives in /usr/games, while an install by
# hand keeps bin/ (on the PATH under any prefix). The program finds its resources from its own
# folder (../share/spanwise), so the move changes nothing for it.
file(GLOB staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/bin" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
foreach(bin ${staged})
  get_filename_component(usr "${bin}" DIRECTORY)
  file(MAKE_DIRECTORY "${usr}/games")
  file(RENAME "${bin}/spanwise" "${usr}/games/spanwise")
  file(REMOVE_RECURSE "${bin}")
endforeach()
if(NOT staged)
  message(FATAL_ERROR "games-bindir: no usr/bin under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
