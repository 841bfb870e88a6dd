# The app's include layering, followed through every header a file reaches with quoted includes:
#  - the model and the utilities (app/model, app/utils) reach nothing under app/dialog, app/Widgets
#    or app/Views: they never build or know a screen;
#  - the screens' controllers (files under app/Views named *controller.*) reach nothing under
#    app/Widgets or app/dialog: they hold no widget code and open dialogs through the
#    interactions port;
#  - the screens (app/Views) reach nothing under app/usb_tools, and the widgets (app/Widgets)
#    nothing under app/model (app_includes.cmake says how far each walk goes). Files on the pending
#    list (check_screens.cmake) are still moving to their services and may break these two.
# Usage: cmake -DAPP=<the app folder> [-DPENDING=<the pending list>] -P check_layering.cmake
# Prints each file that breaks a rule with the chain of includes that gets there; fails if any does.
cmake_minimum_required(VERSION 3.20)
if(NOT APP OR NOT IS_DIRECTORY "${APP}")
  message(FATAL_ERROR "check_layering: pass -DAPP=<the app folder>")
endif()
get_filename_component(APP "${APP}" REALPATH)

include("${CMAKE_CURRENT_LIST_DIR}/app_includes.cmake")

set(broken 0)
set(checked 0)
macro(vx_check files forbidden why)
  foreach(f IN LISTS ${files})
    math(EXPR checked "${checked} + 1")
    vx_reaches("${f}" "${forbidden}" chain)
    if(chain)
      message("layering: ${chain}\n  (${why})")
      math(EXPR broken "${broken} + 1")
    endif()
  endforeach()
endmacro()

file(GLOB_RECURSE services "${APP}/model/*.h" "${APP}/model/*.cpp" "${APP}/model/*.inc"
     "${APP}/utils/*.h" "${APP}/utils/*.cpp")
vx_check(services "^(dialog|Widgets|Views)/" "the model and the utilities build no screen and know none")

file(GLOB_RECURSE views "${APP}/Views/*.h" "${APP}/Views/*.cpp")
set(controllers "")
foreach(f IN LISTS views)
  get_filename_component(name "${f}" NAME)
  if(name MATCHES "controller\\.[^.]+$")
    list(APPEND controllers "${f}")
  endif()
endforeach()
vx_check(controllers "^(Widgets|dialog)/" "a controller holds no widget code and opens dialogs through the interactions port")

vx_read_pending("${PENDING}" pending)
file(GLOB_RECURSE screens "${APP}/Views/*.h" "${APP}/Views/*.cpp" "${APP}/Widgets/*.h" "${APP}/Widgets/*.cpp")
set(tolerated 0)
foreach(f IN LISTS screens)
  math(EXPR checked "${checked} + 1")
  vx_screen_include_break("${f}" found)
  if(found)
    file(RELATIVE_PATH rel "${APP}" "${f}")
    if(rel IN_LIST pending)
      math(EXPR tolerated "${tolerated} + 1")
    else()
      message("layering: ${found}")
      math(EXPR broken "${broken} + 1")
    endif()
  endif()
endforeach()
if(tolerated GREATER 0)
  message(STATUS "check_layering: ${tolerated} files on the pending list still reach the link or the model")
endif()

if(checked EQUAL 0)
  message(FATAL_ERROR "check_layering: no file of ${APP} was checked")
endif()
if(broken GREATER 0)
  message(FATAL_ERROR "check_layering: ${broken} of ${checked} files break the layering")
endif()
message(STATUS "check_layering: ${checked} files keep the layering")
