# Checks that every include of the program's sources points down the rooms:
#   cmake -DSOURCE_DIR=<src> -DROOMS=platform,core,... [-DWINDOWLESS=core,...]
#         [-DWIDGET_HEADERS=<folder of the Qt Widgets headers>] -P CheckRooms.cmake
# ROOMS lists the folders of SOURCE_DIR from the bottom up: a file may include
# from its own room and from the rooms before it, never from one after it. A
# folder of SOURCE_DIR that ROOMS does not list is an error, so that a new room
# takes its place in the order. The WINDOWLESS rooms include no Qt Widgets
# header. Every offence is listed; the script fails when there is one.
cmake_minimum_required(VERSION 3.25)

foreach(required SOURCE_DIR ROOMS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CheckRooms.cmake needs -D${required}=")
  endif()
endforeach()
string(REPLACE "," ";" rooms "${ROOMS}")
string(REPLACE "," ";" windowless "${WINDOWLESS}")
get_filename_component(source_dir "${SOURCE_DIR}" ABSOLUTE)
get_filename_component(top "${source_dir}" NAME)

set(offences "")

file(GLOB folders LIST_DIRECTORIES true RELATIVE "${source_dir}" "${source_dir}/*")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${source_dir}/${folder}" AND NOT folder IN_LIST rooms)
    list(APPEND offences "${top}/${folder}/ is no room: give it its place in the room order")
  endif()
endforeach()

foreach(room IN LISTS rooms)
  list(FIND rooms "${room}" rank)
  set(no_widgets FALSE)
  if(room IN_LIST windowless)
    set(no_widgets TRUE)
  endif()
  file(GLOB_RECURSE sources "${source_dir}/${room}/*.h" "${source_dir}/${room}/*.cpp")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown "${source_dir}" "${source}")
    get_filename_component(here "${source}" DIRECTORY)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      if(line MATCHES "include[ \t]*\"([^\"]+)\"")
        set(name "${CMAKE_MATCH_1}")
        # A name is found beside the including file first, then from src/.
        if(EXISTS "${here}/${name}")
          get_filename_component(target "${here}/${name}" ABSOLUTE)
        else()
          get_filename_component(target "${source_dir}/${name}" ABSOLUTE)
        endif()
        file(RELATIVE_PATH inside "${source_dir}" "${target}")
        string(REGEX MATCH "^[^/]+" target_room "${inside}")
        list(FIND rooms "${target_room}" target_rank)
        if(target_rank GREATER rank)
          list(APPEND offences "${top}/${shown} (${room}) includes ${name} from the higher room ${target_room}")
        endif()
      elseif(no_widgets AND WIDGET_HEADERS AND line MATCHES "include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "^QtWidgets/" "" bare "${header}")
        if(NOT bare STREQUAL header OR (EXISTS "${WIDGET_HEADERS}/${bare}" AND NOT IS_DIRECTORY "${WIDGET_HEADERS}/${bare}"))
          list(APPEND offences "${top}/${shown} (${room}) includes the widget header <${header}>")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(offences)
  list(LENGTH offences count)
  list(JOIN offences "\n  " listed)
  message(FATAL_ERROR "${count} include(s) against the room order ${ROOMS}:\n  ${listed}")
endif()
message(STATUS "every include points down the rooms ${ROOMS}")
