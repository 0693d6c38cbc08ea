# Draws the main screens of the sample data set, as they stand in one new
# game (seed 1, after 40 days), into PNGs for review, and lists them in
# screens.txt beside them:
#   cmake -DRENDER=<scene-render> -DDATA=<data folder> -DOUT=<folder> -P render_screens.cmake
# Each line of the list is "<file> <scene> <options>".
cmake_minimum_required(VERSION 3.25)
foreach(var RENDER DATA OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "render_screens.cmake needs -D${var}=...")
  endif()
endforeach()

set(game --new-game 1 --days 40 --steps 30)
# <file stem> <scene file> [extra options]; an entry with its own --days
# plays that many days instead of 40.
set(screens
  "main|MAINMENU.mnb|--steps 30"
  "new_game|NEWGAMEMENU.mnb|"
  "home|HOMEMENU.mnb|"
  "hub|HOMEMENU.mnb|--hub 1"
  "inbox|INBOXMENU.mnb|"
  "squad|SQUADMENU.mnb|"
  # The first contracts of the user's squad run out in the game's third
  # season: by day 1000 their players carry the contract marker.
  "squad_markers|SQUADMENU.mnb|--days 1000"
  "player|PLAYERMENU.mnb|--object 3 1"
  "player_search|PLAYERSEARCHMENU.mnb|"
  "negotiation|NEGOTIATIONMENU.mnb|"
  "tactics|TACTICSMENU.mnb|"
  "pre_match|PREMATCHMENU.mnb|"
  "match|MATCHMENU.mnb|"
  "results|RESULTSMENU.mnb|"
  "table|TABLEMENU.mnb|"
  "fixtures|FIXTURESMENU.mnb|"
  "finances|FINANCESMENU.mnb|"
  "training|TRAININGMENU.mnb|"
  "staff|STAFFMENU.mnb|"
  "factfile|FACTFILEMENU.mnb|"
  "save|SAVEMENU.mnb|"
  "load|LOADMENU.mnb|"
  "options|OPTIONSMENU.mnb|")

file(MAKE_DIRECTORY ${OUT})
set(listing "")
set(failed 0)
foreach(entry IN LISTS screens)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 stem)
  list(GET parts 1 scene)
  list(GET parts 2 extra)
  separate_arguments(extra_list UNIX_COMMAND "${extra}")
  # The title screen comes before any game: no world for it.
  if(stem STREQUAL "main")
    set(options ${extra_list})
  elseif("--days" IN_LIST extra_list)
    set(options --new-game 1 --steps 30 ${extra_list})
  else()
    set(options ${game} ${extra_list})
  endif()
  if(NOT EXISTS ${DATA}/menus/${scene})
    message(STATUS "no ${scene} in ${DATA}/menus: ${stem} skipped")
    continue()
  endif()
  execute_process(
    COMMAND ${RENDER} --data ${DATA} ${options} ${scene} ${OUT}/${stem}.png
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(WARNING "${stem}: scene-render failed (${result}): ${error}")
    set(failed 1)
    continue()
  endif()
  string(REPLACE ";" " " shown "${options}")
  string(APPEND listing "${stem}.png ${scene} ${shown}\n")
  message(STATUS "${OUT}/${stem}.png")
endforeach()
file(WRITE ${OUT}/screens.txt "${listing}")
if(failed)
  message(FATAL_ERROR "some screens could not be drawn")
endif()
