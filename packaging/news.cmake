# NEWS, read once for every file made from it: the Debian changelogs (of
# debian/ and of `make package`) and the releases of the AppStream metainfo.
#
# NEWS holds one block per release, newest first:
#   Version 1.0.0, 2026-12-21
#   -------------------------
#
#   - an item, whose lines
#     go on indented by two blanks
# Anything before the first "Version" line is a preface.

# vorlindar_read_news(FILE): sets VORLINDAR_NEWS_VERSIONS (newest first), and
# for each version V: VORLINDAR_NEWS_DATE_<V> (YYYY-MM-DD) and
# VORLINDAR_NEWS_ITEMS_<V>, its items, each as one line of words, joined by
# "\n" (a list would split at their semicolons).
function(vorlindar_read_news file)
  file(STRINGS ${file} lines)
  set(versions "")
  set(version "")
  set(items "")
  set(item "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Version ([0-9]+\\.[0-9]+\\.[0-9]+), ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
      if(version)
        string(APPEND items "${item}")
        set(VORLINDAR_NEWS_ITEMS_${version} "${items}" PARENT_SCOPE)
      endif()
      set(version ${CMAKE_MATCH_1})
      list(APPEND versions ${version})
      set(VORLINDAR_NEWS_DATE_${version} ${CMAKE_MATCH_2} PARENT_SCOPE)
      set(items "")
      set(item "")
    elseif(NOT version OR line MATCHES "^-+$" OR line STREQUAL "")
    elseif(line MATCHES "^- (.*)$")
      if(item)
        string(APPEND items "${item}\n")
      endif()
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  (.*)$" AND item)
      string(APPEND item " ${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "${file}: a line that is neither a heading nor an item: ${line}")
    endif()
  endforeach()
  if(NOT version)
    message(FATAL_ERROR "${file} names no release")
  endif()
  string(APPEND items "${item}")
  set(VORLINDAR_NEWS_ITEMS_${version} "${items}" PARENT_SCOPE)
  set(VORLINDAR_NEWS_VERSIONS ${versions} PARENT_SCOPE)
endfunction()

# vorlindar_wrap(OUT TEXT WIDTH FIRST REST): TEXT's words in lines of at most
# WIDTH columns, the first begun with FIRST, the others with REST.
function(vorlindar_wrap out text width first rest)
  string(REPLACE " " ";" words "${text}")
  set(result "")
  set(line "${first}")
  set(fresh TRUE)
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(fresh)
      string(APPEND line "${word}")
      set(fresh FALSE)
    elseif(length GREATER width)
      string(APPEND result "${line}\n")
      set(line "${rest}${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${result}${line}" PARENT_SCOPE)
endfunction()

# vorlindar_rfc2822_date(OUT YYYY-MM-DD): "Mon, 21 Dec 2026 00:00:00 +0000".
function(vorlindar_rfc2822_date out date)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${date}")
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  # The weekday by Zeller's rule (0 is Saturday), January and February counted
  # as months 13 and 14 of the year before.
  set(y ${year})
  set(m ${month})
  if(m LESS 3)
    math(EXPR m "${m} + 12")
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
  set(weekdays Sat Sun Mon Tue Wed Thu Fri)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  math(EXPR month_index "${month} - 1")
  list(GET months ${month_index} month_name)
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# vorlindar_debian_changelog(OUT REVISION MAINTAINER): a Debian changelog
# with an entry per release of NEWS (read before), versions with REVISION
# appended ("-1" for debian/, "" for the upstream package).
function(vorlindar_debian_changelog out revision maintainer)
  set(text "")
  foreach(version IN LISTS VORLINDAR_NEWS_VERSIONS)
    vorlindar_rfc2822_date(date ${VORLINDAR_NEWS_DATE_${version}})
    string(APPEND text "vorlindar (${version}${revision}) unstable; urgency=medium\n\n")
    if(revision)
      string(APPEND text "  * New upstream release ${version}:\n")
      set(first "    - ")
      set(rest "      ")
    else()
      set(first "  * ")
      set(rest "    ")
    endif()
    string(REPLACE "\n" ";" items "${VORLINDAR_NEWS_ITEMS_${version}}")
    foreach(item IN LISTS items)
      vorlindar_wrap(lines "${item}" 78 "${first}" "${rest}")
      string(APPEND text "${lines}\n")
    endforeach()
    string(APPEND text "\n -- ${maintainer}  ${date}\n\n")
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
