# Runs the media generator once for all the build folders of a machine: its
# output is kept in a shared cache, keyed by the manifest's bytes and the
# generator's sources, and a build whose key is there copies it instead of
# generating it again. Run as the build's step:
#   cmake -DMEDIAGEN=exe -DMANIFEST=file -DASSETS_DIR=dir -DAUDIO_LENGTHS=file
#         -DCONTACT_SHEET=file -DSOUND_CACHE=dir -DJOBS=n -DSOURCES_DIR=dir
#         [-DSHARED_CACHE=dir] -P SharedMedia.cmake
# Without SHARED_CACHE it only runs the generator.
cmake_policy(VERSION 3.18)
set(list_name .mediagen-files)

function(run_generator)
  execute_process(
    COMMAND ${MEDIAGEN} --manifest ${MANIFEST} --out ${ASSETS_DIR} --audio-lengths ${AUDIO_LENGTHS}
            --contact-sheet ${CONTACT_SHEET} --cache ${SOUND_CACHE} --jobs ${JOBS}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "mediagen failed (${status})")
  endif()
endfunction()

# The files a generator run wrote into an assets folder, from its own list.
function(read_file_list folder out)
  set(files)
  if(EXISTS ${folder}/${list_name})
    file(STRINGS ${folder}/${list_name} files)
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(copy_file from to)
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy ${from} ${to} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot copy ${from} to ${to}")
  endif()
endfunction()

if(NOT SHARED_CACHE)
  run_generator()
  return()
endif()

# The key: the manifest and every source of the generator.
file(GLOB sources ${SOURCES_DIR}/*.cpp ${SOURCES_DIR}/*.h)
list(SORT sources)
file(SHA256 ${MANIFEST} key_text)
foreach(source ${sources})
  file(SHA256 ${source} digest)
  get_filename_component(name ${source} NAME)
  string(APPEND key_text " ${name}:${digest}")
endforeach()
string(SHA256 key "${key_text}")
set(entry ${SHARED_CACHE}/${key})

if(EXISTS ${entry}/complete)
  # As the generator would: what the last run here wrote and this one lacks goes.
  read_file_list(${ASSETS_DIR} old_files)
  read_file_list(${entry}/assets new_files)
  if(old_files AND new_files)
    list(REMOVE_ITEM old_files ${new_files})
  endif()
  foreach(path ${old_files})
    if(NOT path MATCHES "(^/|\\.\\.)")
      file(REMOVE ${ASSETS_DIR}/${path})
    endif()
  endforeach()
  file(COPY ${entry}/assets/ DESTINATION ${ASSETS_DIR})
  copy_file(${entry}/audio-lengths.lua ${AUDIO_LENGTHS})
  copy_file(${entry}/contact-sheet.png ${CONTACT_SHEET})
  file(TOUCH ${entry}/complete)
  message(STATUS "mediagen: the placeholder media from the shared cache ${entry}")
  return()
endif()

run_generator()
# Stored under a name of its own, then renamed whole: another build reading
# the cache sees a complete entry or none.
string(RANDOM LENGTH 8 suffix)
set(partial ${SHARED_CACHE}/partial-${key}-${suffix})
read_file_list(${ASSETS_DIR} files)
foreach(path ${files})
  get_filename_component(folder ${partial}/assets/${path} DIRECTORY)
  file(COPY ${ASSETS_DIR}/${path} DESTINATION ${folder})
endforeach()
copy_file(${AUDIO_LENGTHS} ${partial}/audio-lengths.lua)
copy_file(${CONTACT_SHEET} ${partial}/contact-sheet.png)
file(TOUCH ${partial}/complete)
execute_process(COMMAND ${CMAKE_COMMAND} -E rename ${partial} ${entry} RESULT_VARIABLE renamed)
if(NOT renamed EQUAL 0)
  file(REMOVE_RECURSE ${partial})  # another build stored the same key first
endif()

# Only the entries used last are kept.
set(kept 3)
file(GLOB entries LIST_DIRECTORIES true ${SHARED_CACHE}/*)
set(dated)
foreach(other ${entries})
  if(EXISTS ${other}/complete AND NOT other MATCHES "/partial-[^/]*$")
    file(TIMESTAMP ${other}/complete when "%s")
    list(APPEND dated "${when}|${other}")
  endif()
endforeach()
list(SORT dated ORDER DESCENDING)
list(LENGTH dated count)
while(count GREATER kept)
  math(EXPR count "${count} - 1")
  list(GET dated ${count} oldest)
  string(REGEX REPLACE "^[0-9]+\\|" "" oldest "${oldest}")
  file(REMOVE_RECURSE ${oldest})
endwhile()
