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

# <file stem> <scene file> [extra options]; an entry with its own --days
# plays that many days instead of 40, one with its own --steps draws that
# many frames instead of 30.
set(screens
  "main|MAINMENU.mnb|--steps 30"
  "new_game|NEWGAMEMENU.mnb|"
  "home|HOMEMENU.mnb|"
  "hub|HOMEMENU.mnb|--hub 1"
  "inbox|INBOXMENU.mnb|"
  # On day 30 nobody of the squad is injured or near the end of his
  # contract: its status column is empty.
  "squad|SQUADMENU.mnb|--days 30"
  # The first contracts of the user's squad run out in the game's third
  # season: by day 1000 their players carry the contract marker.
  "squad_markers|SQUADMENU.mnb|--days 1000"
  "player|PLAYERMENU.mnb|--object 3 1"
  "player_search|PLAYERSEARCHMENU.mnb|"
  "negotiation|NEGOTIATIONMENU.mnb|"
  # The formation's markers glide from the pitch's corner to their places:
  # by frame 200 they stand there.
  "tactics|TACTICSMENU.mnb|--steps 200"
  # A fixture of the first round: both line-ups fade in over 200 frames.
  "pre_match|PREMATCHMENU.mnb|--object 14 5 --steps 200"
  "match|MATCHMENU.mnb|"
  # By day 70 the league has played its first rounds: the table and the
  # scorers have figures.
  "results|RESULTSMENU.mnb|--days 70"
  "table|TABLEMENU.mnb|--days 70"
  # A cup after its first rounds: the rounds and the chosen round's fixtures.
  "cup|CUPMENU.mnb|--object 38 40 --days 150"
  "fixtures|FIXTURESMENU.mnb|"
  "finances|FINANCESMENU.mnb|"
  "training|TRAININGMENU.mnb|"
  "staff|STAFFMENU.mnb|"
  "factfile|FACTFILEMENU.mnb|"
  "save|SAVEMENU.mnb|"
  "load|LOADMENU.mnb|"
  "options|OPTIONSMENU.mnb|"
  # The hub's screens (by day 40 the summer window has moved players).
  "transfer_news|TRANSFERNEWSMENU.mnb|"
  "club_browser|CLUBBROWSERMENU.mnb|"
  "club|CLUBMENU.mnb|--object 15 3"
  "shortlist|SHORTLISTMENU.mnb|"
  "staff_search|STAFFSEARCHMENU.mnb|"
  # A scout's search and watch screens, for scout 1 of the world.
  "scout_search|SCOUTSEARCHMENU.mnb|--object 6 1"
  "scout_watch|SCOUTWATCHMENU.mnb|--object 6 1"
  "stadium|STADIUMMENU.mnb|"
  "quit|QUITMENU.mnb|"
  "fast_forward|FASTFORWARDMENU.mnb|--steps 10"
  "busy|BUSYMENU.mnb|--steps 10"
  # The scout screens read the form of the message answered: empty here.
  "scout_report|SCOUTREPORTMENU.mnb|"
  "club_comparison|CLUBCOMPARISONMENU.mnb|"
  "settings|SETTINGSMENU.mnb|"
  "friendly|FRIENDLYMENU.mnb|"
  "credits|CREDITSMENU.mnb|")

file(MAKE_DIRECTORY ${OUT})
# One list of drawings for scene-render: the screens of the game are drawn
# from one new game, played once to the latest day asked for, side by side.
set(drawings "")
set(listing "")
set(stems "")
foreach(entry IN LISTS screens)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 stem)
  list(GET parts 1 scene)
  list(GET parts 2 extra)
  separate_arguments(extra_list UNIX_COMMAND "${extra}")
  # The title screen comes before any game: no world for it.
  if(stem STREQUAL "main")
    set(options ${extra_list})
  else()
    set(options --new-game 1)
    if(NOT "--days" IN_LIST extra_list)
      list(APPEND options --days 40)
    endif()
    if(NOT "--steps" IN_LIST extra_list)
      list(APPEND options --steps 30)
    endif()
    list(APPEND options ${extra_list})
  endif()
  if(NOT EXISTS ${DATA}/menus/${scene})
    message(STATUS "no ${scene} in ${DATA}/menus: ${stem} skipped")
    continue()
  endif()
  file(REMOVE ${OUT}/${stem}.png)
  string(REPLACE ";" " " shown "${options}")
  string(APPEND drawings "${shown} ${scene} ${stem}.png\n")
  string(APPEND listing "${stem}.png ${scene} ${shown}\n")
  list(APPEND stems ${stem})
endforeach()
file(WRITE ${OUT}/drawings.txt "${drawings}")
execute_process(
  COMMAND ${RENDER} --data ${DATA} --list ${OUT}/drawings.txt
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
file(REMOVE ${OUT}/drawings.txt)
file(WRITE ${OUT}/screens.txt "${listing}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "some screens could not be drawn (scene-render ${result}): ${error}")
endif()
foreach(stem IN LISTS stems)
  message(STATUS "${OUT}/${stem}.png")
endforeach()
