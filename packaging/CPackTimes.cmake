# Read by cpack before it makes a package: every file in it gets the time of
# the changelog's latest entry, unless SOURCE_DATE_EPOCH is set already. A
# zip holds its times as the local time of the machine that makes it: UTC
# makes them the same on every machine.
set(ENV{TZ} UTC)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND dpkg-parsechangelog -l ${CPACK_CORVALEN_CHANGELOG} -S Timestamp
        OUTPUT_VARIABLE timestamp
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set(ENV{SOURCE_DATE_EPOCH} ${timestamp})
endif()
