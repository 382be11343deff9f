# cmake -DAPP_FOLDER=DIR -DDATA=DIR [-DEXE=FILE] -P stage-app-folder.cmake
# Stages the ApplicationFolder: the data files are copied only when missing (the
# program and the CLI change the signature database and the quarantine in place),
# the empty Quarantine and Log folders are made, and the executable is refreshed.
foreach(var APP_FOLDER DATA)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "stage-app-folder.cmake needs -D${var}=...")
  endif()
endforeach()
file(MAKE_DIRECTORY ${APP_FOLDER}/Quarantine ${APP_FOLDER}/Log)
foreach(name Signature.ZEQGuard readme.txt Datnet.mdb)
  if(NOT EXISTS ${APP_FOLDER}/${name})
    file(COPY ${DATA}/${name} DESTINATION ${APP_FOLDER})
  endif()
endforeach()
if(DEFINED EXE AND NOT EXE STREQUAL "")
  file(COPY_FILE ${EXE} ${APP_FOLDER}/Kestrix.exe ONLY_IF_DIFFERENT)
endif()
