# cmake -DAPP_FOLDER=DIR -DDATA=DIR [-DEXE=FILE] -P stage-app-folder.cmake
# Stages the ApplicationFolder: the signature database and readme.txt are copied only
# when missing (the program and the CLI change the signature database in place); the
# rule database, which the program only reads, and the executable are refreshed, so the
# folder always holds the rules that ship; the empty Quarantine and Log folders are made.
foreach(var APP_FOLDER DATA)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "stage-app-folder.cmake needs -D${var}=...")
  endif()
endforeach()
file(MAKE_DIRECTORY ${APP_FOLDER}/Quarantine ${APP_FOLDER}/Log)
foreach(name Signature.ZEQGuard readme.txt)
  if(NOT EXISTS ${APP_FOLDER}/${name})
    file(COPY ${DATA}/${name} DESTINATION ${APP_FOLDER})
  endif()
endforeach()
file(COPY_FILE ${DATA}/Datnet.mdb ${APP_FOLDER}/Datnet.mdb ONLY_IF_DIFFERENT)
if(DEFINED EXE AND NOT EXE STREQUAL "")
  file(COPY_FILE ${EXE} ${APP_FOLDER}/Kestrix.exe ONLY_IF_DIFFERENT)
endif()
