# Run by CPack as it packs (CPACK_PROJECT_CONFIG_FILE): the package's files
# and members carry the commit's time (source_date.sh), which CPack takes from
# SOURCE_DATE_EPOCH, so every build of one commit makes the same package.
execute_process(COMMAND ${CPACK_TOVANEL_SOURCE_DIR}/packaging/source_date.sh ${CPACK_TOVANEL_SOURCE_DIR}
                OUTPUT_VARIABLE source_date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE " .*" "" source_date_epoch "${source_date}")
set(ENV{SOURCE_DATE_EPOCH} ${source_date_epoch})
