# Installing the project's programs: each one goes to bin with its manual page
# man/<name>.1, which must exist.
#
#   kolta_install_program(kolta-emulator)
function(kolta_install_program target)
    set(page ${PROJECT_SOURCE_DIR}/man/${target}.1)
    if(NOT EXISTS ${page})
        message(FATAL_ERROR "${target} is installed, so it needs its manual page ${page}")
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
