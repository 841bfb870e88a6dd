# What the screens may know: the files under app/Views, app/Widgets and app/dialog bind to the
# services they are handed, so none of them holds
#  (a) a processor address. A hex literal is taken for one when it has 4 to 7 significant digits
#      (0x1000 to 0xFFFFFFF): every address of the processor is written that way, from 0x3800 to
#      0x7000003 (model/VXCmdCodeAddr.h). What else the screens write in hex is not:
#        - colours, written as 8-digit 0xAARRGGBB (0xFF1D1E1Fu), and other full 32-bit masks;
#        - colour channels and bytes, 0x00 to 0xFF (however many leading zeros: 0x00A0);
#        - a colour or code point handed straight to QColor, QColor::fromRgb/fromRgba, QRgb, QChar,
#          char16_t or char32_t: QColor(0x1D1E1F), QChar(0x2026).
#      Comments count (a screen's comment naming an address is a screen that knows it); text in
#      string literals does not.
#  (b) a process-wide access: a singleton (sharedInstance(, ::instance(), a holder's ::current(
#      (VXAppModel::current(), the window control's and the overlay host's), the app-wide event bus
#      (GlobalEventBus), the generic message notice (VXMessageNoticeEvent), the static preference
#      store (PreferenceUtils::), the connected model's static (VXConnectedDevice::currentModel) or
#      the root's build context (navigatorContext). Comments count here too.
# A line may hold (b) when the allowlist says so; each of its lines reads
#     <file under app, or * for any> | <the text the line holds> | <why it is needed>
# and an entry no line uses any more fails the check, so the list only names what is still there.
# The pending list names the files that have not moved to their services yet: a listed file may
# break (a), (b) and the screens' include rules (app_includes.cmake); a listed file that keeps
# them all fails the check ("remove it from the list"), so the list only shrinks; an unlisted file
# that breaks a rule fails it.
# Usage: cmake -DAPP=<the app folder> -DPENDING=<pending list> -DALLOW=<allowlist>
#              -P check_screens.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT APP OR NOT IS_DIRECTORY "${APP}")
  message(FATAL_ERROR "check_screens: pass -DAPP=<the app folder>")
endif()
get_filename_component(APP "${APP}" REALPATH)
include("${CMAKE_CURRENT_LIST_DIR}/app_includes.cmake")

set(VX_ACCESS_PATTERNS
  "sharedInstance\\("
  "::instance\\("
  "::current\\("
  "GlobalEventBus"
  "VXMessageNoticeEvent"
  "PreferenceUtils::"
  "VXConnectedDevice::currentModel"
  "navigatorContext")
list(JOIN VX_ACCESS_PATTERNS "|" VX_ACCESS_ANY)

# ---- the allowlist ------------------------------------------------------------------------------
set(problems 0)
set(allow_count 0)
if(ALLOW)
  if(NOT EXISTS "${ALLOW}")
    message(FATAL_ERROR "check_screens: the allowlist ${ALLOW} does not exist")
  endif()
  file(STRINGS "${ALLOW}" allow_lines)
  foreach(line IN LISTS allow_lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|(.*)$" parts "${line}")
    string(STRIP "${CMAKE_MATCH_1}" where)
    string(STRIP "${CMAKE_MATCH_2}" what)
    string(STRIP "${CMAKE_MATCH_3}" why)
    if(NOT parts OR where STREQUAL "" OR what STREQUAL "" OR why STREQUAL "")
      message("screens: allowlist entry \"${line}\" needs a file (or *), the text and its reason")
      math(EXPR problems "${problems} + 1")
      continue()
    endif()
    set(ALLOW_WHERE_${allow_count} "${where}")
    set(ALLOW_WHAT_${allow_count} "${what}")
    set(ALLOW_USED_${allow_count} 0)
    math(EXPR allow_count "${allow_count} + 1")
  endforeach()
endif()

vx_read_pending("${PENDING}" pending)
foreach(p IN LISTS pending)
  if(NOT EXISTS "${APP}/${p}")
    message("screens: ${p} is on the pending list but no such file exists: remove it from the list")
    math(EXPR problems "${problems} + 1")
  endif()
endforeach()

# ---- one file -----------------------------------------------------------------------------------
# Sets `out` to the breaks of `file` (a list of "line N: what" texts) for rules (a) and (b).
function(vx_access_breaks file rel out)
  file(READ "${file}" text)
  set(found "")
  # A file with neither a long hex literal nor an access pattern is clean: most are.
  if(NOT text MATCHES "0[xX][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]" AND NOT text MATCHES "${VX_ACCESS_ANY}")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  # Lines as a CMake list: the characters a list would read as its own are replaced first.
  string(REPLACE "\\" "<bs>" text "${text}")
  string(REPLACE ";" "<sc>" text "${text}")
  string(REPLACE "[" "<lb>" text "${text}")
  string(REPLACE "]" "<rb>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    # String literals are text, not code: escapes first, then the quoted runs.
    string(REGEX REPLACE "<bs>." "" code "${line}")
    string(REGEX REPLACE "'[^']*'" "''" code "${code}")
    string(REGEX REPLACE "\"[^\"]*\"" "\"\"" code "${code}")
    # (b)
    string(REGEX MATCHALL "${VX_ACCESS_ANY}" hits "${code}")
    foreach(hit IN LISTS hits)
      set(allowed FALSE)
      math(EXPR last "${allow_count} - 1")
      if(allow_count GREATER 0)
        foreach(i RANGE ${last})
          if(ALLOW_WHERE_${i} STREQUAL "*" OR ALLOW_WHERE_${i} STREQUAL "${rel}")
            string(FIND "${code}" "${ALLOW_WHAT_${i}}" at)
            if(at GREATER -1)
              string(FIND "${ALLOW_WHAT_${i}}" "${hit}" covers)
              if(covers GREATER -1)
                set(allowed TRUE)
                set(ALLOW_USED_${i} 1 PARENT_SCOPE)
                set(ALLOW_USED_${i} 1)
              endif()
            endif()
          endif()
        endforeach()
      endif()
      if(NOT allowed)
        list(APPEND found "line ${n}: process-wide access ${hit}")
      endif()
    endforeach()
    # (a)
    string(REGEX MATCHALL "(^|[^0-9A-Za-z_.])0[xX][0-9a-fA-F]+" literals "${code}")
    foreach(lit IN LISTS literals)
      string(REGEX REPLACE "^[^0]*(0[xX])" "\\1" lit "${lit}")
      string(LENGTH "${lit}" width)
      math(EXPR width "${width} - 2")
      string(SUBSTRING "${lit}" 2 -1 digits)
      string(REGEX REPLACE "^0+" "" significant "${digits}")
      string(LENGTH "${significant}" size)
      if(width EQUAL 8 OR size LESS 4 OR size GREATER 7)
        continue()
      endif()
      if(code MATCHES "(QColor|QColor::fromRgba?|fromRgba?|QRgb|QChar|char16_t|char32_t)[ \t]*[({][ \t]*${lit}")
        continue()
      endif()
      list(APPEND found "line ${n}: processor address ${lit}")
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# ---- every screen file --------------------------------------------------------------------------
file(GLOB_RECURSE files
     "${APP}/Views/*.h" "${APP}/Views/*.cpp"
     "${APP}/Widgets/*.h" "${APP}/Widgets/*.cpp"
     "${APP}/dialog/*.h" "${APP}/dialog/*.cpp")
set(checked 0)
set(tolerated 0)
foreach(f IN LISTS files)
  math(EXPR checked "${checked} + 1")
  file(RELATIVE_PATH rel "${APP}" "${f}")
  vx_access_breaks("${f}" "${rel}" breaks)
  vx_screen_include_break("${f}" include_break)
  if(include_break)
    list(APPEND breaks "includes ${include_break}")
  endif()
  if(rel IN_LIST pending)
    if(breaks)
      math(EXPR tolerated "${tolerated} + 1")
    else()
      message("screens: ${rel} keeps every rule now: remove it from the pending list")
      math(EXPR problems "${problems} + 1")
    endif()
  elseif(breaks)
    foreach(b IN LISTS breaks)
      string(REPLACE "<bs>" "\\" b "${b}")
      message("screens: ${rel} ${b}")
    endforeach()
    math(EXPR problems "${problems} + 1")
  endif()
endforeach()

if(allow_count GREATER 0)
  math(EXPR last "${allow_count} - 1")
  foreach(i RANGE ${last})
    if(NOT ALLOW_USED_${i})
      message("screens: allowlist entry \"${ALLOW_WHERE_${i}} | ${ALLOW_WHAT_${i}}\" is used by no line: remove it")
      math(EXPR problems "${problems} + 1")
    endif()
  endforeach()
endif()

if(checked EQUAL 0)
  message(FATAL_ERROR "check_screens: no screen file of ${APP} was checked")
endif()
if(problems GREATER 0)
  message(FATAL_ERROR "check_screens: ${problems} problems in ${checked} screen files")
endif()
message(STATUS "check_screens: ${checked} screen files keep the rules (${tolerated} pending files still to move)")
