# The classifier database is built from the CSV files kept with the sources,
# by the same command a user runs to rebuild it from newer lists (named as a
# target, so that a cross build runs it through its emulator).
file(GLOB RVM_CLASSIFIER_CSVS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/classifiers/*.csv)
set(RVM_CLASSIFIER_DB ${RVM_DIST_DIR}/data/NKPD2006.db)
add_custom_command(OUTPUT ${RVM_CLASSIFIER_DB}
  COMMAND rvmtool classifiers build ${RVM_CLASSIFIER_DB}
          ${CMAKE_SOURCE_DIR}/data/classifiers
  DEPENDS rvmtool ${RVM_CLASSIFIER_CSVS}
  COMMENT "Building the classifier database"
  VERBATIM)
add_custom_target(classifierdb ALL DEPENDS ${RVM_CLASSIFIER_DB})
if(TARGET core_tests)
  add_dependencies(core_tests classifierdb)
endif()
